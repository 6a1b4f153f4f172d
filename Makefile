# The two commands of the README: `make run` and `make test`. Each installs
# what the machine is missing, configures and builds.

PACKAGES := build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
            libsdl2-dev libfreetype-dev libpng-dev libpixman-1-dev \
            fonts-liberation2 fonts-dejavu-core \
            xvfb xdotool x11-utils x11-apps imagemagick
BUILD    := build
ASAN     := build-asan
JOBS     := $(shell nproc)

.PHONY: run gallery gallery-goldens test setup build build-asan bench clean

run: build
	@if [ -x $(BUILD)/demo/velmora_demo ]; then \
	    cd $(BUILD)/demo && ./velmora_demo; \
	else \
	    echo "Built the framework; the demo program is not part of the tree yet."; \
	fi

# The widget gallery runs from the folder where the build writes the data files.
gallery: build
	cd $(BUILD)/demo && ../gallery/velmora_gallery

# Renders the gallery's scenes again as its golden images, with the
# checksum of the data files they were made with (see the README).
gallery-goldens: build
	cd $(BUILD)/tests/gallery && VELMORA_GALLERY_REGENERATE=1 ./velmora_gallery_tests \
	    --gtest_filter='Scenes/GalleryGolden.*'

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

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

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

build-asan: setup
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
	cmake --build $(ASAN) -j$(JOBS)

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
	rm -rf $(BUILD) $(ASAN)
