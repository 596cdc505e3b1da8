# The two front doors: `make run` builds and opens the window, `make test`
# builds the sanitized test configuration and runs every test. `make package`
# makes the Debian packages from the release configuration and checks them
# with lintian.
JOBS ?= $(shell nproc)

.PHONY: deps run build test package bench clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	./build/release/app/vellumark

test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_SANITIZE=ON -DVELLUMARK_WERROR=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: build
	rm -rf build/release/packages
	cd build/release && cpack -G DEB
	lintian --fail-on error build/release/packages/*.deb

bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=ON -DVELLUMARK_WERROR=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)

clean:
	rm -rf build
