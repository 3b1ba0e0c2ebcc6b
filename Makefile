# Two commands set everything up: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Extra CMake settings, e.g. CONFIGURE_FLAGS="-DVARKOON_SANITIZE=address,undefined" (CI)
CONFIGURE_FLAGS ?=

.PHONY: deps configure compile run test bench screenshot clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVARKOON_UI=ON -DVARKOON_BENCH=ON -DVARKOON_TESTS=ON $(CONFIGURE_FLAGS)

compile: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: compile
	@if [ -x $(BUILD_DIR)/src/app/varkoon ]; then $(BUILD_DIR)/src/app/varkoon $(ARGS); \
	else $(BUILD_DIR)/src/cli/varkoon-cli $(if $(ARGS),normalize $(ARGS),--help); fi

test: compile
	bash scripts/run-tests.sh $(BUILD_DIR)

bench: compile
	bash scripts/run-benchmarks.sh $(BUILD_DIR)

# The README's picture of the editor, rendered offscreen from a real song.
screenshot: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screenshot

clean:
	rm -rf $(BUILD_DIR) build-*
