# zelvant: build, test and demo on Debian 12.
#   make deps   install the Debian packages that are missing (as root, else with sudo)
#   make build  configure and build into build/
#   make test   deps, build, then every test through ctest
#   make demo   deps, build, then the example journal in the headless host
#   make check  deps, then every test again in $(BUILD)-check built with ASan and UBSan, then
#               every fuzz target for CHECK_FUZZ_SECONDS
#   make fuzz   the libFuzzer targets of the file readers, FUZZ_SECONDS each (clang)
#   make bench  the benchmarks beside their peers (not part of make test)
#   make install  build, then install into PREFIX (default /usr/local; DESTDIR is honoured)

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CHECK_FUZZ_SECONDS ?= 5
PREFIX     ?= /usr/local

# Build toolchain, libraries, fonts, and the peers that tests and benchmarks compare against.
PACKAGES := cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev \
            qt6-base-dev qt6-translations-l10n libzip-dev libpugixml-dev libsqlite3-dev \
            libdeflate-dev libminizip-dev libisal-dev \
            fonts-dejavu-extra clang libclang-rt-14-dev \
            python3-openpyxl python3-ezdxf libreoffice-calc-nogui libxlsxwriter-dev poppler-utils

.PHONY: deps build test check demo clean fuzz bench install

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The journal imports examples/zelvant.cfg, exports examples/Welle.dxf into build/demo/Welle.xlsx
# and saves the renumbered drawing as build/demo/Welle.dxf (paths as the journal names them).
demo: build
	rm -rf build/demo && mkdir -p build/demo/config
	$(BUILD)/bin/cadhost --headless --config-dir build/demo/config \
	  --load $(BUILD)/lib/zelvant.so --script examples/demo.journal examples/Welle.dxf
	@echo "Geschriebene Zellen in build/demo/Welle.xlsx:"
	@$(BUILD)/bin/sheet-cells --types build/demo/Welle.xlsx examples/Stueckliste.xltx

# The sanitizers' options (leak suppressions, fatal undefined behaviour) are set by the test
# launcher, so ctest run by hand in $(BUILD)-check behaves the same.
check: deps
	cmake -S . -B $(BUILD)-check -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZELVANT_SANITIZE=ON
	cmake --build $(BUILD)-check -j $(JOBS)
	cd $(BUILD)-check && ctest --output-on-failure -j $(JOBS) --timeout 1200
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(CHECK_FUZZ_SECONDS)

# Every fuzz target below tests/fuzz is built, then run for FUZZ_SECONDS; a finding stops make.
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DZELVANT_FUZZ=ON -DZELVANT_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	@# The run_ targets as ninja lists them ("help" names the folder help/ in this project).
	@targets=$$(ninja -C $(BUILD)-fuzz -t targets all | sed -n 's/^\(run_[A-Za-z0-9_]*\):.*/\1/p'); \
	if [ -z "$$targets" ]; then echo "make fuzz: no fuzz targets found" >&2; exit 1; fi; \
	for target in $$targets; do \
	  echo "== $$target"; cmake --build $(BUILD)-fuzz --target $$target || exit 1; \
	done

bench: build
	cmake --build $(BUILD) --target bench_dxf
	cmake --build $(BUILD) --target bench_dxf_versions
	cmake --build $(BUILD) --target bench_bom_read
	cmake --build $(BUILD) --target bench_renumber_balloons
	cmake --build $(BUILD) --target bench_config_open
	cmake --build $(BUILD) --target bench_file_calls
	cmake --build $(BUILD) --target bench_view
	/usr/bin/python3 bench/cadhost/run_host_memory.py --build $(BUILD)
	cmake --build $(BUILD) --target bench_plot
	cmake --build $(BUILD) --target bench_undo
	/usr/bin/python3 bench/sheet/run_sheet_bench.py --build $(BUILD)
	cmake --build $(BUILD) --target pause_meter
	/usr/bin/python3 bench/export/run_export_bench.py --build $(BUILD)
	/usr/bin/python3 bench/batch/run_batch_bench.py --build $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(BUILD)-check $(BUILD)-fuzz
