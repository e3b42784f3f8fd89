# The two commands of the README: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
CMAKE ?= cmake

.PHONY: run test build deps bench format tidy clean

deps:
	bash scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/quorlane

test: deps
	$(CMAKE) -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORLANE_SANITIZE=ON -DQUORLANE_BUILD_TESTS=ON
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	$(CMAKE) -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLANE_BUILD_BENCH=ON
	$(CMAKE) --build $(BENCH_DIR) -j $(JOBS)
	for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done
	echo "== bench/program_at_rest.sh"
	bash bench/program_at_rest.sh $(BENCH_DIR)/quorlane $(BENCH_DIR)/bench/x_close_window

format:
	find src tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

# clang-tidy 19 is the first Debian one that reads the C++23 library headers this code uses.
tidy: build
	command -v clang-tidy-19 >/dev/null || apt-get install -y -q --no-install-recommends clang-tidy-19
	find src -name '*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy-19 -p $(BUILD_DIR) --quiet

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR)
