# The two commands of the README, and the steps they share.
.PHONY: demo check deps build sanitize fuzz-smoke fuzz-build format tidy clean

FUZZ_SECONDS ?= 20

demo: build
	./build/bin/dravonel demo

check: build
	ctest --preset default

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default

sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ctest --preset sanitize

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

# Each fuzz target runs briefly from its seeds; new findings go to crashes/,
# inputs that reach new code join the seeds.
fuzz-smoke: fuzz-build
	bash scripts/fuzz-smoke.sh $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: build
	git ls-files '*.cpp' | grep -v '^tests/\|^fuzz/\|^bench/' | xargs clang-tidy -p build --quiet

clean:
	rm -rf build build-sanitize build-fuzz
