# Two commands set everything up: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Extra CMake settings, e.g. CONFIGURE_FLAGS="-DVARKOON_SANITIZE=address,undefined" (CI)
CONFIGURE_FLAGS ?=
# `make package` builds here: a Release build of the programs alone, no tests.
PACKAGE_DIR ?= build-package

# Whether the folder is configured with the editor (VARKOON_UI may be turned
# off in CONFIGURE_FLAGS, and `make run` then runs the command-line tool).
ui = $(shell sed -n 's/^VARKOON_UI:BOOL=//p' $(BUILD_DIR)/CMakeCache.txt 2>/dev/null)

.PHONY: deps configure compile run test bench screenshot package clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVARKOON_UI=ON -DVARKOON_BENCH=ON -DVARKOON_TESTS=ON $(CONFIGURE_FLAGS)

compile: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program that runs (and what it links), so a first start does not
# wait for the tests and benchmarks; `make test` later builds those in the
# same folder and reuses everything built here.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(if $(filter ON,$(ui)),varkoon,varkoon-cli)
	@if [ -x $(BUILD_DIR)/src/app/varkoon ]; then $(BUILD_DIR)/src/app/varkoon $(ARGS); \
	else $(BUILD_DIR)/src/cli/varkoon-cli $(if $(ARGS),normalize $(ARGS),--help); fi

test: compile
	bash scripts/run-tests.sh $(BUILD_DIR)

bench: compile
	bash scripts/run-benchmarks.sh $(BUILD_DIR)

# The README's picture of the editor, rendered offscreen from a real song.
screenshot: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screenshot

# The Debian package, $(PACKAGE_DIR)/varkoon_VERSION_ARCH.deb, built with
# Debian's hardening flags as a distribution's build would (less -g: the
# binaries are stripped).
buildflag = $(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))
package: deps
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DVARKOON_UI=ON -DVARKOON_BENCH=OFF -DVARKOON_TESTS=OFF \
	  "-DCMAKE_CXX_FLAGS=$(call buildflag,CPPFLAGS) $(filter-out -g,$(call buildflag,CXXFLAGS))" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(call buildflag,LDFLAGS)" "-DCMAKE_MODULE_LINKER_FLAGS=$(call buildflag,LDFLAGS)" \
	  $(CONFIGURE_FLAGS)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) build-*
