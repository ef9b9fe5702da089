// The tables of hand-derived cases that the R suite reads too
// (tests/testthat/fixtures), so that each table is written once.  A table
// is a CSV file with a header line and no quoted fields; a field of numbers
// separates them by spaces and may write a number as a fraction a/b.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef ZARVO_FIXTURES
#error "compile with -DZARVO_FIXTURES='\"<checkout>/tests/testthat/fixtures\"'"
#endif

namespace fixtures {

using Row = std::vector<std::string>;

// The rows of a table below its header, each split at its commas.
inline std::vector<Row> read(const std::string &name) {
  std::ifstream in(std::string(ZARVO_FIXTURES) + "/" + name);
  if (!in) throw std::runtime_error("cannot read fixture " + name);
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line); // the header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    Row row;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, ',')) row.push_back(field);
    if (!line.empty() && line.back() == ',') row.push_back("");
    rows.push_back(row);
  }
  return rows;
}

inline double number(const std::string &token) {
  const auto slash = token.find('/');
  if (slash == std::string::npos) return std::strtod(token.c_str(), nullptr);
  return std::strtod(token.substr(0, slash).c_str(), nullptr) /
         std::strtod(token.substr(slash + 1).c_str(), nullptr);
}

// The numbers of a field, in order (none for an empty field).
inline std::vector<double> numbers(const std::string &field) {
  std::vector<double> out;
  std::istringstream tokens(field);
  std::string token;
  while (tokens >> token) out.push_back(number(token));
  return out;
}

} // namespace fixtures
