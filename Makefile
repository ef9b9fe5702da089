# Developer entry points.  `make demo` and `make test` are the quick start;
# each installs what it is missing first.

R       ?= R
RSCRIPT ?= Rscript
CXX     ?= g++
LIB     := $(CURDIR)/.lib
export R_LIBS := $(LIB)$(if $(R_LIBS),:$(R_LIBS))

NATIVE_DIR   := tests/native/build
NATIVE_BIN   := $(NATIVE_DIR)/zarvo_native_tests
NATIVE_SRC   := src/step_indices.cpp src/geometric_indices.cpp src/pareto2.cpp
NATIVE_TESTS := $(wildcard tests/native/test_*.cpp)
# the tables of cases shared with the R suite
NATIVE_FIXTURES = -DZARVO_FIXTURES='"$(CURDIR)/tests/testthat/fixtures"'
NATIVE_HEADERS := src/ZARVO.h tests/native/lazy_vector.h tests/native/fixtures.h \
                  $(wildcard tests/testthat/fixtures/*.csv)
R_CPPFLAGS    = $(shell $(R) CMD config --cppflags)
NATIVE_FLAGS := -std=c++17 -O2 -g -Wall -Wextra -DMATHLIB_STANDALONE $(NATIVE_FIXTURES)
NATIVE_LIBS  := -lgtest -lgtest_main -pthread -lRmath -lm

VERSION := $(shell sed -n 's/^Version: //p' DESCRIPTION)
TARBALL := ZARVO_$(VERSION).tar.gz

.PHONY: demo figures test check install vignettes native docs site clean deps-demo deps-test deps-check

# the main job; its figures go to out/figures, so the checkout stays clean
demo: deps-demo vignettes
	$(RSCRIPT) scripts/demo.R out/figures

# builds the vignettes into inst/doc (not committed) and installs the package
# again with them, so that vignette() finds them; R CMD INSTALL . installs
# them too from then on
vignettes: deps-demo install
	$(RSCRIPT) scripts/vignettes.R
	@$(MAKE) --no-print-directory install

# redraws the committed figures of the README
figures: deps-demo install
	$(RSCRIPT) scripts/demo.R man/figures

deps-demo:
	bash scripts/install-deps.sh demo

test: deps-test install native
	bash scripts/test.sh

deps-test:
	bash scripts/install-deps.sh test

deps-check:
	bash scripts/install-deps.sh check

install:
	@mkdir -p $(LIB)
	$(R) CMD INSTALL --no-multiarch --clean -l $(LIB) . > $(LIB)/install.log 2>&1 \
	  || { cat $(LIB)/install.log; exit 1; }
	@echo "installed ZARVO $(VERSION) into $(LIB)"

native: $(NATIVE_BIN)

$(NATIVE_BIN): $(NATIVE_SRC) $(NATIVE_TESTS) $(NATIVE_HEADERS)
	@mkdir -p $(NATIVE_DIR)
	$(CXX) $(NATIVE_FLAGS) $(R_CPPFLAGS) $(NATIVE_SRC) $(NATIVE_TESTS) -o $@ $(NATIVE_LIBS)

check: deps-check
	@rm -rf .check && mkdir -p .check
	cd .check && $(R) CMD build --no-manual .. > build.log 2>&1 || { cat build.log; exit 1; }
	cd .check && _R_CHECK_CRAN_INCOMING_REMOTE_=FALSE _R_CHECK_SYSTEM_CLOCK_=0 \
	  $(R) CMD check --as-cran --no-manual $(TARBALL)
	@grep -q '^Status: OK' .check/ZARVO.Rcheck/00check.log \
	  || { echo "R CMD check is not clean"; exit 1; }

docs:
	bash scripts/install-deps.sh docs
	$(RSCRIPT) -e 'roxygen2::roxygenise()'
	rm -f src/*.o src/*.so

# the pkgdown site, built into out/site (not committed), with screenshots
# of its main pages taken in headless Chromium
site: install
	bash scripts/install-deps.sh site
	$(RSCRIPT) scripts/site.R out/site
	bash scripts/screenshot.sh out/site out/site-shots

clean:
	rm -rf .lib .check out inst/doc $(NATIVE_DIR) src/*.o src/*.so

# --- reliability: sanitizers, fuzzing, valgrind --------------------------

CLANGXX     ?= clang++-14
SAN_FLAGS   := -fsanitize=address,undefined -fno-sanitize-recover=all \
               -fno-omit-frame-pointer -fno-sanitize=float-divide-by-zero
SAN_DIR     := tests/native/build-san
SAN_BIN     := $(SAN_DIR)/zarvo_native_tests
SAN_LIB     := $(CURDIR)/.lib-san
FUZZ_DIR    := fuzz/build
FUZZ_TARGETS := step_indices geometric_indices pareto2
FUZZ_TIME   ?= 60
FUZZ_FLAGS  := -std=c++17 -O1 -g -DMATHLIB_STANDALONE -fsanitize=fuzzer,address,undefined \
               -fno-sanitize-recover=all -fno-omit-frame-pointer -fno-sanitize=float-divide-by-zero \
               -fsanitize-coverage-ignorelist=fuzz/coverage-ignore.txt

.PHONY: sanitize sanitize-native sanitize-r fuzz fuzz-build fuzz-replay valgrind

sanitize: sanitize-native sanitize-r

$(SAN_BIN): $(NATIVE_SRC) $(NATIVE_TESTS) $(NATIVE_HEADERS)
	bash scripts/install-deps.sh sanitize
	@mkdir -p $(SAN_DIR)
	$(CLANGXX) -std=c++17 -O1 -g -DMATHLIB_STANDALONE $(NATIVE_FIXTURES) $(SAN_FLAGS) $(R_CPPFLAGS) \
	  $(NATIVE_SRC) $(NATIVE_TESTS) -o $@ $(NATIVE_LIBS)

sanitize-native: $(SAN_BIN)
	ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(SAN_BIN) --gtest_color=no --gtest_brief=1

sanitize-r:
	bash scripts/sanitize-r.sh

fuzz-build: $(addprefix $(FUZZ_DIR)/fuzz_,$(FUZZ_TARGETS))

$(FUZZ_DIR)/fuzz_%: fuzz/fuzz_%.cpp fuzz/fuzz_common.h fuzz/coverage-ignore.txt $(NATIVE_SRC) src/ZARVO.h
	bash scripts/install-deps.sh fuzz
	@mkdir -p $(FUZZ_DIR)
	$(CLANGXX) $(FUZZ_FLAGS) $(R_CPPFLAGS) $< $(NATIVE_SRC) -o $@ -lRmath -lm

# every target for FUZZ_TIME seconds, starting from (and adding to) a copy of
# the committed corpus
fuzz: fuzz-build
	bash scripts/fuzz.sh run $(FUZZ_TIME) $(FUZZ_TARGETS)

# the committed corpus replayed, then a short bounded run of each target
fuzz-replay: fuzz-build
	bash scripts/fuzz.sh replay $(FUZZ_TIME) $(FUZZ_TARGETS)

valgrind: install
	bash scripts/install-deps.sh valgrind
	bash scripts/valgrind.sh

# --- benchmarks ---------------------------------------------------------

BENCH_DIR := bench/build

.PHONY: bench bench-native bench-r

bench: bench-native bench-r

$(BENCH_DIR)/native_bench: bench/native_bench.cpp $(NATIVE_SRC) src/ZARVO.h
	bash scripts/install-deps.sh bench
	@mkdir -p $(BENCH_DIR)
	$(CXX) -std=c++17 -O2 -DNDEBUG -DMATHLIB_STANDALONE $(R_CPPFLAGS) $< $(NATIVE_SRC) \
	  -o $@ -Wl,--wrap=pow -lbenchmark -pthread -lRmath -lm

bench-native: $(BENCH_DIR)/native_bench
	$(BENCH_DIR)/native_bench --benchmark_min_time=0.2 \
	  --benchmark_out=$(BENCH_DIR)/native.json --benchmark_out_format=json \
	  | tee $(BENCH_DIR)/native.txt

bench-r: install
	bash scripts/install-deps.sh bench
	$(RSCRIPT) bench/bench.R $(BENCH_DIR)
	$(RSCRIPT) bench/short_records.R $(BENCH_DIR)
	$(RSCRIPT) bench/many.R $(BENCH_DIR)
	$(RSCRIPT) bench/scale.R $(BENCH_DIR)
	$(RSCRIPT) bench/model.R $(BENCH_DIR)
	$(RSCRIPT) bench/quantile.R $(BENCH_DIR)
	$(RSCRIPT) bench/memory.R $(BENCH_DIR)
	$(RSCRIPT) bench/report.R $(BENCH_DIR) > $(BENCH_DIR)/report.md
	$(RSCRIPT) bench/contenders.R $(BENCH_DIR)
	$(RSCRIPT) bench/database.R $(BENCH_DIR)
	$(RSCRIPT) bench/read_works.R $(BENCH_DIR)
	ZARVO_EXPORTS=full $(RSCRIPT) bench/read_works.R $(BENCH_DIR)
	$(RSCRIPT) bench/release.R $(BENCH_DIR)
