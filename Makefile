# The two commands of the README: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
TSAN_DIR ?= build-tsan
TIDY_DIR ?= build-tidy
CMAKE ?= cmake
SOURCES = find src tests bench tools \( -name '*.cpp' -o -name '*.hpp' \)

.PHONY: run test build deps bench format format-check lint tidy tsan check-all clean

deps:
	bash scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/quorlane

# The page's lint runs once, as the suite frontend_lint.
test: deps format-check
	$(CMAKE) -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORLANE_SANITIZE=ON -DQUORLANE_BUILD_TESTS=ON -DQUORLANE_WERROR=ON
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# The unit, harness and X11 suites under ThreadSanitizer (the page's own tests have no threads).
# The suites that host WebKit (the window's view and the whole program) are left out: WebKitGTK
# comes from Debian without the checker, and its own threads (WTF's ParkingLot and thread start)
# show as races there that no code of ours takes part in.
TSAN_LEFT_OUT = frontend_unit|PageViewTest\..*|ScriptMessageTest\..*|SingleInstanceTest\..*
tsan: deps
	$(CMAKE) -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORLANE_TSAN=ON -DQUORLANE_BUILD_TESTS=ON -DQUORLANE_WERROR=ON
	$(CMAKE) --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) -L '^(unit|harness|x11)$$' -E '^($(TSAN_LEFT_OUT))$$'

# Everything CI runs, and the thread-sanitizer run besides.
check-all: test tidy tsan

bench: deps
	$(CMAKE) -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLANE_BUILD_BENCH=ON
	$(CMAKE) --build $(BENCH_DIR) -j $(JOBS)
	for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done
	echo "== bench/program_at_rest.sh"
	bash bench/program_at_rest.sh $(BENCH_DIR)/quorlane $(BENCH_DIR)/bench/x_close_window

format:
	$(SOURCES) | xargs clang-format -i
	cd frontend && npm run --silent format

# Formatting, and includes by path from src/ only: a relative "../" include would step around the
# include path that keeps each layer from seeing the layers above it.
format-check:
	$(SOURCES) | xargs clang-format --dry-run --Werror
	! grep -rn '#include "\.\./' src
	cd frontend && npm run --silent format:check

# The page's lint: the import rules between its folders and one naming style.
lint:
	cd frontend && npm run --silent lint

# clang-tidy 22 reads the C++23 library headers this code uses and, unlike 19, does not walk the
# declarations of system headers, which made it three times slower. It needs only the configured
# compile commands (the tests' and benchmarks' included), not a build; any finding in the sources,
# tests, benchmarks or tools fails the target.
tidy: deps
	$(CMAKE) -S . -B $(TIDY_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLANE_BUILD_TESTS=ON \
	  -DQUORLANE_BUILD_BENCH=ON
	find src tests bench tools -name '*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy-22 -p $(TIDY_DIR) \
	  --quiet --warnings-as-errors='*'

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR) $(TSAN_DIR) $(TIDY_DIR)
