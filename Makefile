# The two commands of the README: `make run` and `make test`. Each installs
# what the machine is missing, configures and builds what it needs.
# `make fuzz`, `make tsan` and `make soak` are the longer checks that
# docs/testing.md describes; `make docs` writes the API reference.

PACKAGES := build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libimgui-dev libcairo2-dev \
            libsdl2-dev libfreetype-dev libpng-dev libpixman-1-dev libcli11-dev nlohmann-json3-dev \
            fonts-liberation2 fonts-dejavu-core \
            xvfb xdotool x11-utils x11-apps imagemagick time
# Only `make fuzz` needs these: clang and the libFuzzer runtime of its version.
FUZZ_PACKAGES := clang libclang-rt-dev
# Only `make docs` (and so `make test`) needs Doxygen.
DOCS_PACKAGES := doxygen
BUILD    := build
ASAN     := build-asan
FUZZ     := build-fuzz
TSAN     := build-tsan
DOCS     := $(BUILD)/docs
JOBS     := $(shell nproc)
# How long `make fuzz` runs each fuzz target, in seconds.
FUZZ_SECONDS ?= 60
# How many fuzz targets `make fuzz` runs at once (one core each).
FUZZ_JOBS ?= 1
# Passes of the frame loop of `make soak`: the long runs of the plain build
# (measured against runs of SOAK_SHORT_FRAMES) and the sanitizer build's.
SOAK_FRAMES ?= 100000
SOAK_SHORT_FRAMES ?= 1000
SOAK_ASAN_FRAMES ?= 3000

.PHONY: run gallery gallery-goldens test docs setup configure build build-asan bench fuzz tsan soak clean

# The demo alone: its program and its data files (not the tests, benchmarks
# and fuzz programs of `build`), then the demo from the folder the data
# files are written to. The demo ends with exit code 1 in every case; after
# a normal end (Escape, closing the window) it has printed its peak memory
# line, and only then is `make run` a success.
run: configure
	cmake --build $(BUILD) -j$(JOBS) --target velmora_demo_with_data
	@cd $(BUILD)/demo && rm -f ../run-exit-code && \
	{ ./velmora_demo; echo $$? >../run-exit-code; } | tee -i ../run-console.txt; \
	code=$$(cat ../run-exit-code 2>/dev/null); \
	if [ "$$code" = 1 ] && grep -q '^Max use of memory: ' ../run-console.txt; then exit 0; fi; \
	echo "velmora_demo did not end normally (exit code $$code)"; exit 1

# The widget gallery (with the data files it links to) alone, run from
# the folder where the build writes the data files.
gallery: configure
	cmake --build $(BUILD) -j$(JOBS) --target velmora_gallery
	cd $(BUILD)/demo && ../gallery/velmora_gallery

# Renders the gallery's scenes again as its golden images, in the default
# and the dark theme, with the checksum of the data files they were made
# with (see docs/testing.md).
gallery-goldens: build
	cd $(BUILD)/tests/gallery && VELMORA_GALLERY_REGENERATE=1 ./velmora_gallery_tests \
	    --gtest_filter='Scenes/GalleryGolden.*:DarkScenes/GalleryDarkGolden.*'

test: docs build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

# The API reference, from the comments of the public headers, in
# build/docs/html (index.html). Doxygen runs with warnings as errors: a
# public class or member without a comment fails it, naming the header and
# the line (docs/reference/Doxyfile says which headers it reads).
docs:
	@$(MAKE) --no-print-directory setup PACKAGES="$(DOCS_PACKAGES)"
	@rm -rf $(DOCS) && mkdir -p $(DOCS)
	{ cat docs/reference/Doxyfile; echo "OUTPUT_DIRECTORY = $(DOCS)"; } | doxygen -
	@echo "The API reference: $(DOCS)/html/index.html"

setup:
	@missing=""; \
	for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        echo "Installing:$$missing"; \
	        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	    else \
	        echo "Missing packages. Run:"; \
	        echo "  sudo apt-get install -y$$missing"; \
	        exit 1; \
	    fi; \
	fi

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD) -j$(JOBS)

build-asan: setup
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
	cmake --build $(ASAN) -j$(JOBS)

# libFuzzer programs of every fuzz target, with the whole framework
# instrumented for coverage under the address and undefined-behaviour
# sanitizers, run for FUZZ_SECONDS each from the seeds that the smoke
# programs of the plain build write. Corpora stay in build-fuzz/corpus.
fuzz: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(FUZZ_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
	    -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null
	cmake --build $(FUZZ) -j$(JOBS) --target velmora_fuzzers
	FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run_fuzzers.sh $(BUILD) $(FUZZ) $(FUZZ_SECONDS)

# The unit tests under the thread sanitizer, in a tree of their own.
tsan: setup
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON -DVELMORA_BENCH=OFF >/dev/null
	cmake --build $(TSAN) -j$(JOBS)
	TSAN_OPTIONS="halt_on_error=1 $${TSAN_OPTIONS:-}" ctest --test-dir $(TSAN) --output-on-failure -j$(JOBS) -E "EndToEnd|_e2e|FuzzSmoke"

# The demo (through the capture tool) and the gallery driven by a repeating
# script of clicks, keys and typing: resident memory of the plain build's
# long runs against short ones, then the sanitizer build's runs for leaks.
SOAK := tests/soak/run_soak.sh

soak: build build-asan
	$(SOAK) flat demo $(BUILD)/demo $(BUILD)/tools/velmora_capture $(SOAK_SHORT_FRAMES) $(SOAK_FRAMES)
	$(SOAK) flat gallery $(BUILD)/demo $(BUILD)/gallery/velmora_gallery $(SOAK_SHORT_FRAMES) $(SOAK_FRAMES)
	$(SOAK) leaks demo $(ASAN)/demo $(ASAN)/tools/velmora_capture $(SOAK_ASAN_FRAMES)
	$(SOAK) leaks gallery $(ASAN)/demo $(ASAN)/gallery/velmora_gallery $(SOAK_ASAN_FRAMES)

# Every benchmark program, five interleaved repetitions of each case; the
# JSON reports become bench/RESULTS.md. BENCH_RUN is put before each
# program, e.g. make bench BENCH_RUN="taskset -c 3" to pin the runs to a core.
BENCH_RUN   ?=
BENCH_FLAGS := --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
               --benchmark_enable_random_interleaving=true
RESULTS     := $(BUILD)/bench-results

bench: build
	@mkdir -p $(RESULTS) && rm -f $(RESULTS)/*.json
	@for b in $$(find $(BUILD)/bench -type f -name 'velmora_*_bench' | sort); do \
	    echo "== $$b"; \
	    $(BENCH_RUN) $$b $(BENCH_FLAGS) --benchmark_out=$(RESULTS)/$$(basename $$b).json \
	        --benchmark_out_format=json || exit 1; \
	done
	@compiler=$$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' $(BUILD)/CMakeCache.txt); \
	bench/results_table.sh bench/RESULTS.md "$$($$compiler --version | head -n1)" $(RESULTS)/*.json

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(TSAN)
