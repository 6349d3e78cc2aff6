#!/usr/bin/env python3
"""The site spider against other crawlers on one synthetic site.

  bench/spider_speed.py [--pages N] [--runs N] [--httrack-runs N] [--connections N]
                        [--per-host N] [--ours-only] [--gui]

Generates the synthetic site of the shared crawler benchmark (BENCH_DIR,
default ../shared/bench beside the repository), serves it with nginx on
127.0.0.1, and crawls it to its full depth with `dravonel spider` and with
the other crawlers of that benchmark (wget, wget2 with 20 threads, with and
without a depth bound, HTTrack with 20 connections), alternating run by
run so that a drift of the shared machine hits all of them alike. Every run
is a whole process under /usr/bin/time. Prints, per crawler, the median wall
time, peak memory, pages fetched (from the server's access log), pages/s,
and the audio files it listed against the site's expected sets. The site is
one host: the spider's transfers per host (--per-host, default the number of
connections) are set so that it measures the crawl, not its courtesy; it
runs once asking for robots.txt (the site has none) and once with
--no-robots. --ours-only leaves the other crawlers out. --gui also crawls the
site once from the desktop program's spider window on the offscreen platform
(build/bin/gui_spider_bench) and prints its wall time and the longest gap
between two turns of its event loop.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.environ.get("BENCH_DIR", os.path.join(REPO, "..", "shared", "bench"))
AUDIO = (".mp3", ".wav", ".mid")


def sh(*args, **kw):
    return subprocess.run(args, check=True, text=True, capture_output=True, **kw).stdout


def access_pages(log, offset):
    """Distinct pages answered 200 in the log segment from offset."""
    pages = set()
    with open(log, errors="replace") as f:
        f.seek(offset)
        for line in f:
            parts = line.split()
            if len(parts) > 3 and parts[1] == "GET" and parts[3] == "200":
                uri = parts[2].strip('"')
                if uri.endswith(".html"):
                    pages.add(uri)
    return pages


def timed(cmd, cwd, out_path):
    """Wall seconds, peak RSS KiB, and user and system seconds of the whole
    process tree."""
    time_file = os.path.join(cwd, "time.txt")
    with open(out_path, "w") as out:
        subprocess.run(["/usr/bin/time", "-o", time_file, "-f", "%e %M %U %S"] + cmd, cwd=cwd,
                       stdout=out, stderr=open(out_path + ".err", "w"), check=False)
    wall, rss, user, system = open(time_file).read().split()[-4:]
    return float(wall), int(rss), float(user), float(system)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    ap.add_argument("--pages", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--httrack-runs", type=int, default=1)
    ap.add_argument("--connections", type=int, default=20)
    ap.add_argument("--per-host", type=int, default=0)
    ap.add_argument("--ours-only", action="store_true")
    ap.add_argument("--gui", action="store_true")
    a = ap.parse_args()
    sys.path.insert(0, BENCH)
    import analyze  # the shared benchmark's parsers of the others' logs

    dravonel = os.path.join(REPO, "build", "bin", "dravonel")
    if not os.access(dravonel, os.X_OK):
        sys.exit("spider_speed: build first (make build)")
    work = tempfile.mkdtemp(prefix="spider-speed.")
    os.chmod(work, 0o755)  # nginx serves the site as another user
    env = dict(os.environ, BENCH_RUN=os.path.join(work, "nginx"))
    serve = os.path.join(BENCH, "serve.sh")
    port = sh(serve, "freeport", env=env).strip()
    site = os.path.join(work, "site")
    sh(sys.executable, os.path.join(BENCH, "gen_site.py"), "--out", site, "--pages",
       str(a.pages), "--base-url", f"http://127.0.0.1:{port}", "--quiet")
    sh(serve, "start", os.path.join(site, "www"), port, env=env)
    log = sh(serve, "log", env=env).strip()
    try:
        import json
        summary = json.load(open(os.path.join(site, "expected", "summary.json")))
        depth = summary["depth"]
        url = summary["start_url"]
        expected_pages = {l.strip().split(f":{port}", 1)[1]
                          for l in open(os.path.join(site, "expected", "pages.txt")) if l.strip()}
        expected_audio = {l.strip() for l in open(os.path.join(site, "expected", "audio.txt"))
                          if l.strip()}
        home = os.path.join(work, "home")
        sh(dravonel, "--home", home, "home")
        c = str(a.connections)
        per_host = str(a.per_host or a.connections)
        spider = [dravonel, "--home", home, "spider", url, "--depth", str(depth),
                  "--limit", "domain", "--connections", c, "--per-host", per_host]
        crawlers = {
            f"dravonel spider ({c} connections, {per_host} per host, robots.txt asked)":
                ("ours", spider),
            f"dravonel spider ({c} connections, {per_host} per host, --no-robots)":
                ("ours", spider + ["--no-robots"]),
            "wget -r (1 connection)": ("wget", None),
            f"wget2 -r -l {depth} (20 threads)": ("wget2-20", None),
            "wget2 -r -l inf (20 threads)": ("wget2-nolimit-20", None),
            "httrack (20 connections)": ("httrack-20", None),
        }
        tools = {"wget": "wget", "wget2-20": "wget2", "wget2-nolimit-20": "wget2",
                 "httrack-20": "httrack"}
        for name, (kind, _) in list(crawlers.items()):
            if kind in tools and shutil.which(tools[kind]) is None:
                print(f"spider_speed: {tools[kind]} is not installed; {name} left out",
                      file=sys.stderr)
                del crawlers[name]
        results = {name: [] for name in crawlers}
        for run in range(a.runs + 1):  # the first round warms up and is not counted
            for name, (kind, cmd) in crawlers.items():
                if a.ours_only and kind != "ours":
                    continue
                if kind.startswith("httrack") and run > a.httrack_runs:
                    continue
                d = tempfile.mkdtemp(dir=work, prefix="run.")
                offset = os.path.getsize(log)
                if kind == "ours":
                    out = os.path.join(d, "found.txt")
                    wall, rss, user, system = timed(cmd, d, out)
                    media = {l.split("\t")[1] for l in open(out) if "\t" in l}
                else:
                    # Wall time and peak memory as the crawler's own run records
                    # them; CPU time of the whole tree from the outer timer.
                    _, _, user, system = timed(
                        ["sh", os.path.join(BENCH, "crawl_once.sh"), kind, d, url, str(depth)],
                        d, os.path.join(d, "out.txt"))
                    run_dir = [os.path.join(d, x) for x in os.listdir(d) if x.startswith("run.")][0]
                    wall, rss = (lambda t: (float(t[0]), int(t[1])))(
                        open(os.path.join(run_dir, "time.txt")).read().strip().splitlines()[-1].split("_"))
                    _, _, media = analyze.parser_for(kind)(run_dir)
                pages = access_pages(log, offset)
                audio = {m for m in media if m.lower().endswith(AUDIO)}
                if run > 0:
                    results[name].append((wall, rss, len(pages & expected_pages),
                                          len(audio & expected_audio), user, system))
                sh("rm", "-rf", d)
        print(f"site: {len(expected_pages)} pages, {len(expected_audio)} audio files, depth {depth};"
              f" medians of {a.runs} runs ({a.httrack_runs} for httrack), whole process")
        print("| crawler | wall s | CPU µs/page user + system | peak RSS MB | pages fetched |"
              " pages/s | audio found |")
        print("|---|---|---|---|---|---|---|")
        for name, rows in results.items():
            if not rows:
                continue
            wall = statistics.median(r[0] for r in rows)
            rss = statistics.median(r[1] for r in rows) / 1024
            pages = min(r[2] for r in rows)
            audio = min(r[3] for r in rows)
            user = statistics.median(r[4] for r in rows) * 1e6 / max(pages, 1)
            system = statistics.median(r[5] for r in rows) * 1e6 / max(pages, 1)
            print(f"| {name} | {wall:.2f} | {user:.0f} + {system:.0f} | {rss:.0f} |"
                  f" {pages}/{len(expected_pages)} | {pages / wall:.0f} | {audio}/{len(expected_audio)} |")
        if a.gui:
            gui_bench = os.path.join(REPO, "build", "bin", "gui_spider_bench")
            gui_home = os.path.join(work, "gui-home")
            cmd = [gui_bench, "--home", gui_home, "--url", url, "--depth", str(depth),
                   "--limit", "3", "--connections", c, "--per-host", per_host, "--no-robots"]
            d = tempfile.mkdtemp(dir=work, prefix="run.")
            offset = os.path.getsize(log)
            wall, rss, _, _ = timed(cmd, d, os.path.join(d, "gui.txt"))
            pages = access_pages(log, offset)
            print(f"spider window, --no-robots, whole process: {wall:.2f} s wall,"
                  f" {rss / 1024:.0f} MB peak RSS, {len(pages & expected_pages)}"
                  f"/{len(expected_pages)} pages fetched")
            print(open(os.path.join(d, "gui.txt")).read().strip())
    finally:
        subprocess.run([serve, "stop"], env=env, capture_output=True)
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
