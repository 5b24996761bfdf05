# Brickhut Reverb: one command each to set up, build, render the demo and run every test.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c

ROOT := $(CURDIR)
CONFIGURE := cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev
CTEST := ctest --output-on-failure -j $(shell nproc)
LINUX_DIST := $(ROOT)/dist/linux-x86_64
# build/linux holds the plug-in and its tools, and the tests when BH_BUILD_TESTS is ON (the tests
# need the test group's packages, which building or rendering alone does not install).
CONFIGURE_LINUX := $(CONFIGURE) -S . -B build/linux -DBH_DIST_DIR=$(LINUX_DIST)

.PHONY: all deps build-fuzz build-tests build build-linux build-windows demo test test-native test-asan test-tsan test-wine \
  test-fuzz soak install uninstall clean

all: build

# Each target installs only the Debian packages it needs (scripts/install-deps.sh --list GROUP shows them).
DEPS := bash scripts/install-deps.sh
deps:
	$(DEPS) all

build: build-linux build-windows

# The Linux binaries only: the plug-in, the render tool and the screenshot tool.
build-linux:
	$(DEPS) linux
	$(CONFIGURE_LINUX) -DBH_BUILD_TESTS=OFF >/dev/null
	ninja -C build/linux

# The DLLs and the test programs that run them under Wine.
build-windows:
	$(DEPS) windows test
	$(CONFIGURE) -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-i686.cmake \
	  -DBH_DIST_DIR=$(ROOT)/dist/windows-x86 >/dev/null
	ninja -C build/win32
	$(CONFIGURE) -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-x86_64.cmake \
	  -DBH_DIST_DIR=$(ROOT)/dist/windows-x64 >/dev/null
	ninja -C build/win64

# The demo through every factory program, into out/: builds only what it renders with.
demo:
	$(DEPS) linux
	$(CONFIGURE_LINUX) -DBH_BUILD_TESTS=OFF >/dev/null
	ninja -C build/linux BrickhutReverb brickhut-render
	bash scripts/render-demo.sh

test: test-native test-asan test-tsan test-fuzz test-wine

# The Linux binaries with their tests and benchmarks.
build-tests:
	$(DEPS) linux test
	$(CONFIGURE_LINUX) -DBH_BUILD_TESTS=ON >/dev/null
	ninja -C build/linux

test-native: build-tests
	$(DEPS) ardour
	bash scripts/with-display.sh $(CTEST) --test-dir build/linux

test-asan:
	$(DEPS) linux test
	$(CONFIGURE) -S . -B build/asan -DBH_SANITIZE=address,undefined,float-cast-overflow >/dev/null
	ninja -C build/asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  bash scripts/with-display.sh $(CTEST) --test-dir build/asan

# The tests that run threads against each other, under ThreadSanitizer.
test-tsan:
	$(DEPS) linux test
	$(CONFIGURE) -S . -B build/tsan -DBH_SANITIZE=thread >/dev/null
	ninja -C build/tsan
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  bash scripts/with-display.sh $(CTEST) --test-dir build/tsan -L threads

# Each fuzzer for a bounded time (FUZZ_SECONDS each); make soak runs them, and the long
# battery cases, for as long as asked.
FUZZ_SECONDS ?= 30
SOAK_SECONDS ?= 600
build-fuzz:
	$(DEPS) linux fuzz
	CC=clang CXX=clang++ $(CONFIGURE) -S . -B build/fuzz -DBH_FUZZ=ON -DBH_BUILD_TESTS=OFF \
	  -DBH_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
	ninja -C build/fuzz

test-fuzz: build-fuzz
	bash scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

soak: build-fuzz build-tests
	BH_SOAK_SECONDS=$(SOAK_SECONDS) bash scripts/with-display.sh $(CTEST) --test-dir build/linux -L soak
	bash scripts/run-fuzzers.sh build/fuzz $(SOAK_SECONDS)

test-wine: build-windows
	$(DEPS) wine
	bash scripts/with-wine.sh $(CTEST) --test-dir build/win32
	bash scripts/with-wine.sh $(CTEST) --test-dir build/win64

# For the user (~/.vst, ~/.lv2, ~/.vst3, ~/.clap, ~/.local/bin), or with PREFIX=/usr/local for everybody
# (PREFIX/lib/vst, PREFIX/lib/lv2, PREFIX/lib/vst3, PREFIX/lib/clap, PREFIX/bin). make uninstall with the same PREFIX takes exactly those files away.
# Packagers stage the system-wide layout with DESTDIR: make install PREFIX=/usr DESTDIR=pkg-root.
PREFIX ?=
DESTDIR ?=
install: build-linux
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" bash scripts/install.sh install $(LINUX_DIST)

uninstall:
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" bash scripts/install.sh uninstall

clean:
	rm -rf build dist out

# The editor as its real X11 window shows it (under a private Xvfb), into docs/editor.png: the
# picture at the top of the README. SCALE=1.5 or SCALE=2 asks for the larger editor, as hosts on
# high-resolution screens do, into out/editor@1.5x.png or out/editor@2x.png.
SCALE ?= 1
SCREENSHOT := $(if $(filter-out 1,$(SCALE)),out/editor@$(SCALE)x.png,docs/editor.png)
.PHONY: screenshot pictures
screenshot: build-linux
	$(DEPS) docs
	mkdir -p $(dir $(SCREENSHOT))
	bash scripts/with-display.sh $(LINUX_DIST)/brickhut-screenshot $(LINUX_DIST)/BrickhutReverb.so \
	  $(SCREENSHOT) $(SCALE)

# The README's picture of each factory program's echo, drawn from the render tool's output, into
# docs/programs/; prints the measured table the README's program list quotes.
pictures: build-linux
	$(DEPS) docs
	/usr/bin/python3 scripts/draw-program-pictures.py $(LINUX_DIST)/brickhut-render $(LINUX_DIST)/BrickhutReverb.so docs/programs
