# The two commands of a fresh machine: `make run` and `make test`.
JOBS ?= $(shell nproc)
GEN := -G Ninja

.PHONY: all deps build run test package bench fuzz format clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release -DTURNEL_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	@scripts/run

test: deps
	@cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DTURNEL_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@# The tests whose results depend on the arithmetic (label build_types) also run against
	@# a Release build, as users run the program: a small tree of the libraries and those
	@# test programs alone.
	@cmake -S . -B build-rel-test $(GEN) -DCMAKE_BUILD_TYPE=Release -DTURNEL_BUILD_TYPE_TESTS=ON >/dev/null
	@cmake --build build-rel-test -j $(JOBS) --target build_type_tests
	@# The window tests run on a virtual X display of their own (never on the desktop),
	@# so the 3-D preview renders through Mesa's software OpenGL. Now and then a test
	@# program cannot connect to that display at start ("could not connect to display"),
	@# which aborts it before any test runs: a failed test gets one more run.
	@cd build-asan && export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1; \
	if command -v xvfb-run >/dev/null 2>&1; then \
		env -u DISPLAY -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24" \
			ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	else \
		ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	fi
	@cd build-rel-test && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
		ctest -L build_types --output-on-failure -j $(JOBS)

# The Debian package of the release build, checked with dpkg-deb and lintian
# (tests/install/package_test.sh); it is written to build/turnel4_<version>_<arch>.deb.
package: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release -DTURNEL_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS) --target package
	@tests/install/package_test.sh build/turnel4_*.deb

bench: deps
	@cmake -S . -B build-bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DTURNEL_TESTS=OFF -DTURNEL_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@# The window benchmark runs on a virtual X display of its own, with Mesa's software
	@# OpenGL, as the window tests do.
	@for b in build-bench/bench/bench_*; do echo "== $$b"; \
		case $$b in \
		*/bench_window) env -u DISPLAY -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24" $$b || exit 1 ;; \
		*) $$b || exit 1 ;; \
		esac; \
	done

# libFuzzer on every reader (clang): FUZZ_SECONDS per target (default 60), FUZZ_PARALLEL
# targets at a time (default 1). `make test` replays the seed corpus of each target.
fuzz: deps
	@scripts/fuzz

# Applies .clang-format to every C++ file of the project (clang-format comes with clang).
format:
	@git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' \
		'fuzz/*.h' 'fuzz/*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-rel-test build-bench build-fuzz
