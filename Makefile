# The two commands of the README:
#   make run   installs what is missing, builds the game and its data, starts it
#   make test  installs what is missing, builds the test build and runs every test
JOBS ?= $(shell nproc)
ARGS ?=
GAME_BUILD := build
TEST_BUILD := build-test
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp"

.PHONY: all deps build test-build run test fuzz bench clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(GAME_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMORACK_TESTS=OFF
	cmake --build $(GAME_BUILD) -j $(JOBS)

run: build
	cd $(GAME_BUILD) && ./velmorack $(ARGS)

test-build: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DVELMORACK_SANITIZE=ON -DVELMORACK_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: test-build
	cd $(TEST_BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(GAME_BUILD) -j $(JOBS) --target benchmarks

fuzz: deps
	bash scripts/fuzz

clean:
	rm -rf $(GAME_BUILD) $(TEST_BUILD) build-fuzz
