# The two commands of the README, the steps they share, and the checks that
# .ci/run adds.
.PHONY: demo check shuffled deps build sanitize fuzz-smoke fuzz-build format format-check tidy \
	layers clean

FUZZ_SECONDS ?= 20

demo: build
	./build/bin/dravonel demo

check: build
	ctest --preset default

# Every test program once whole, its tests in random order.
shuffled: build
	bash scripts/run-shuffled.sh build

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

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# Any finding fails. Two clang-tidy processes at once, one per core.
tidy: build
	git ls-files '*.cpp' | grep -v '^tests/\|^fuzz/\|^bench/' | \
		xargs -P 2 -n 4 clang-tidy -p build --quiet --warnings-as-errors='*'

layers:
	bash scripts/check-layers.sh

clean:
	rm -rf build build-sanitize build-fuzz
