# Entry points for a fresh Debian machine: `make play` and `make test`.
# Each target installs what is missing first, then configures and builds through CMakePresets.json.

JOBS := $(shell nproc 2>/dev/null || echo 2)
GAME := build/release/src/tidytruck
PLAYTHROUGH := assets/scripts/playthrough.txt
PLAY_OUT := out/play
FORMAT_FILES = $(shell find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)

.PHONY: play build-game install test deps debug release asan test-debug test-asan bench format format-check fuzz soak \
	web web-serve test-web shots

deps:
	scripts/install-deps

# The ASan preset leaves the benchmarks out: they are built (and kept compiling) in Debug and
# run in Release, never under the sanitizers.
debug release asan: deps
	cmake --preset $@
	cmake --build --preset $@ -j $(JOBS)

# Only the game is built here, so a test that does not compile cannot keep anyone from playing.
build-game: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tidytruck

# A window where there is a display; otherwise the headless demo, recorded as pictures. The
# demo keeps its settings in memory so that a rating saved by an earlier run cannot skip the
# rating prompt the playthrough taps through.
play: build-game
	@set -e; \
	if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
		$(GAME); \
	else \
		mkdir -p $(PLAY_OUT); rm -f $(PLAY_OUT)/*.png; \
		if [ -f $(PLAYTHROUGH) ]; then \
			$(GAME) --headless --prefs :memory: --script $(PLAYTHROUGH) --record $(PLAY_OUT) --dump $(PLAY_OUT)/dump.json; \
		else \
			$(GAME) --headless --seconds 10 --record $(PLAY_OUT) --record-every 60; \
		fi; \
		echo "make play: no display; $$(ls $(PLAY_OUT) | grep -c '\.png$$' || true) pictures of the headless run are in $(PLAY_OUT)/"; \
	fi

# The game, its assets, a desktop entry and its icon, the licence and the notices, under PREFIX
# (bin/, share/tidytruck/, share/applications/, share/icons/, share/doc/tidytruck/). DESTDIR
# puts the whole tree under another root, as a package build does.
PREFIX ?= /usr/local
install: build-game
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The Debug build and its tests, then the ASan+UBSan build and its tests, as test-debug and
# test-asan run them. The ASan build starts at once, at the lowest priority, beside them: it takes
# only the cores the Debug build and tests leave idle (a link, the last long test). Once the Debug
# tests pass it is stopped (ninja keeps what it finished) and the rest is built in the foreground
# at the usual priority, where any error is printed (the background's own log is
# build/asan-background.log). A failure or an interrupt stops it too.
# A first ASan run starts from the Debug run's test times (ctest's cost data: the same tests, in
# the same proportions), so that the longest cases start first instead of last.
test: deps
	@set -e; \
	cmake --preset debug >/dev/null; cmake --preset asan >/dev/null; \
	nice -n 19 ninja -C build/asan -j $(JOBS) >build/asan-background.log 2>&1 & bg=$$!; \
	trap 'kill $$bg 2>/dev/null || true' EXIT; trap 'exit 130' INT TERM HUP; \
	echo "make test: [1/4] the Debug build ($$(date +%T))"; \
	cmake --build --preset debug -j $(JOBS); \
	echo "make test: [2/4] the Debug tests ($$(date +%T))"; \
	ctest --preset debug -j $(JOBS); \
	echo "make test: [3/4] the ASan+UBSan build, what the background has not done ($$(date +%T))"; \
	kill $$bg 2>/dev/null || true; wait $$bg || true; trap - EXIT; \
	cmake --build --preset asan -j $(JOBS); \
	echo "make test: [4/4] the ASan+UBSan tests ($$(date +%T))"; \
	cost=Testing/Temporary/CTestCostData.txt; \
	if [ ! -f build/asan/$$cost ] && [ -f build/debug/$$cost ]; then \
		mkdir -p build/asan/Testing/Temporary; cp build/debug/$$cost build/asan/$$cost; fi; \
	$(ASAN_ENV) ctest --preset asan -j $(JOBS); \
	echo "make test: done ($$(date +%T))"

# Contact sheets of every scene's key moments in every language at four screen shapes:
# out/shots/sheet-<shape>.png, for looking at rather than reading.
shots: build-game
	scripts/install-deps --shots
	scripts/make-shots $(GAME) out/shots $(JOBS)

# The browser build: a static site in out/web/ (scripts/build-web-site), served on 127.0.0.1
# by web-serve (WEB_PORT, 8080 by default), and played in headless chromium by test-web.
WEB_PORT ?= 8080
web: deps
	JOBS=$(JOBS) scripts/build-web-site

web-serve: web
	node scripts/serve-web.js out/web $(WEB_PORT)

# The desktop game (the Debug one, which make test builds anyway) records the same script as the
# reference for the browser's pictures. site-test.js then tries the site around the game: wrong
# values in the address, storage that never answers, new versions behind a caching host.
test-web: web
	@echo "test-web: [1/4] the desktop game (Debug), the reference for the browser's pictures"
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS) --target tidytruck
	@echo "test-web: [2/4] puppeteer-core from web/test/package-lock.json"
	cd web/test && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
	@echo "test-web: [3/4] the game in chromium as a phone and a tablet (a few minutes; each check is printed)"
	node web/test/browser-test.js out/web out/web-test build/debug/src/tidytruck
	@echo "test-web: [4/4] the site around the game: address values, storage, new versions"
	node web/test/site-test.js out/web

test-debug: debug
	ctest --preset debug -j $(JOBS)

ASAN_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-asan: asan
	$(ASAN_ENV) ctest --preset asan -j $(JOBS)

# Runs every benchmark binary the release build produced, if any.
bench: release
	@set -e; found=0; \
	for b in build/release/bench/*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		found=1; echo "== $$b"; "$$b" || exit 1; \
	done; \
	[ $$found -eq 1 ] || echo "make bench: no benchmark binaries yet"

# The long reliability runs: the recorded playthrough digests in the Release build (make test
# checks them in Debug and ASan), the partial redraw held against whole frames at the two larger
# screen shapes, each drawing optimisation switched off alone over the whole playthrough, and
# turned sprites as nearest turned copies held against triangles within their tolerance at 4:3
# and 21:9, and triangles against smooth turned copies at all three (make test runs 1280x720,
# all of them off at once over its start, and nearest turns at 16:9), then under ASan a
# thousand kills of a store writer, ten times the scene mutants, and 20 seeds x 1 simulated hour
# of random play (scripts/soak-monkey).
soak: asan release
	build/release/tests/reliability_tests --gtest_filter='Replay.*:Determinism.*'
	TT_SOAK=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/tests/sdl_tests \
		--gtest_filter='Sizes/PartialRedrawTest.*:Off/OptimisationsTest.*:Shapes/TurnedTrianglesTest.*-*/1280x720:*/16x9:*/nearest_turns_16x9'
	TT_STORE_KILLS=1000 TT_MUTANT_SCALE=10 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		build/asan/tests/reliability_tests
	rm -f out/soak/failed-seeds.txt
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 JOBS=$(JOBS) scripts/soak-monkey build/asan/src/tidytruck

# Each libFuzzer target for FUZZ_SECONDS (clang++-14 and libclang-rt-14-dev). New inputs go to
# out/fuzz/<target>/, findings to out/fuzz/<target>-crash-*; fuzz/corpus/ is only read.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := scene script store
fuzz: deps
	@command -v clang++-14 >/dev/null || { echo "make fuzz: needs clang-14 and libclang-rt-14-dev (apt-get install)"; exit 1; }
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DTT_FUZZ=ON -DTT_BUILD_TESTS=OFF -DTT_BUILD_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@set -e; for t in $(FUZZ_TARGETS); do \
		mkdir -p out/fuzz/$$t; dict=""; [ -f fuzz/dict/$$t.dict ] && dict="-dict=fuzz/dict/$$t.dict"; \
		echo "== fuzz_$$t, $(FUZZ_SECONDS) s"; \
		if ! build/fuzz/fuzz/fuzz_$$t out/fuzz/$$t fuzz/corpus/$$t $$dict -max_total_time=$(FUZZ_SECONDS) \
			-artifact_prefix=out/fuzz/$$t- -print_final_stats=1 >out/fuzz/$$t.log 2>&1; then \
			tail -n 40 out/fuzz/$$t.log; echo "make fuzz: fuzz_$$t found a fault, see out/fuzz/"; exit 1; fi; \
		grep -E 'DONE|stat::number_of_executed_units|stat::peak_rss' out/fuzz/$$t.log; \
	done

format:
	clang-format -i $(FORMAT_FILES)

# Every C++ file, in parallel batches: about a second (.ci/run runs it first).
format-check:
	@printf '%s\n' $(FORMAT_FILES) | xargs -P $(JOBS) -n 32 clang-format --dry-run --Werror
	@echo "format-check: $(words $(FORMAT_FILES)) files clean"
