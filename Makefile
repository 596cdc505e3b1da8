# The two front doors: `make run` builds and opens the window, `make test`
# builds the sanitized test configuration and runs every test. `make package`
# makes the Debian packages from the release configuration and checks them
# with lintian.
JOBS ?= $(shell nproc)

.PHONY: deps run build test package bench fuzz clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	./build/release/app/vellumark

# The sanitized build with GCC, then a release build with clang, each with
# every test: CI runs this, so that both compilers stay free of warnings.
test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_SANITIZE=ON -DVELLUMARK_WERROR=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B build/test-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELLUMARK_WERROR=ON >/dev/null
	@cmake --build build/test-clang -j $(JOBS)
	cd build/test-clang && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: build
	rm -rf build/release/packages
	cd build/release && cpack -G DEB
	lintian --fail-on error build/release/packages/*.deb

bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=ON -DVELLUMARK_WERROR=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)

# Every fuzz target built with clang and run from its seeds for FUZZ_SECONDS,
# two at a time, one line per target (scripts/fuzz.sh).
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELLUMARK_BUILD_FUZZ=ON -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_PARTS="codecs;gdiplus" >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target vellumark_fuzz_targets
	@./scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
