#!/usr/bin/env python3
"""The multivariate gcd's section of doc/benchmarks.md and its plot, from the TSV table of
bench_flint3_mgcd (or bench_mgcd) --tsv.

Writes the block between <!-- mgcd:start --> and <!-- mgcd:end --> of doc/benchmarks.md (added at
the end when missing; scripts/bench/report.py keeps it when it rewrites the page) and
doc/benchmarks/mgcd-ratio.png: ours on one thread over the peer on one thread, by family.
"""
import argparse
import csv
import os

START, END = "<!-- mgcd:start -->", "<!-- mgcd:end -->"
FAMILIES = ["sparse", "dense", "few", "power", "easy", "mixed", "wide", "multilinear",
            "exponents", "univariate"]
TITLES = {
    "sparse": "sparse, 5-9 variables",
    "dense": "dense, 1-3 variables",
    "few": "sparse, 1-3 variables, exponents to 10^3",
    "power": "powers of sums (1 + x1 + ... + xn)^k + c",
    "easy": "the easy questions, 20 000-50 000 terms",
    "mixed": "mixed coefficient sizes",
    "wide": "15-40 variables of total degree 2-5",
    "multilinear": "32 and 48 multilinear variables",
    "exponents": "sparse, exponents of 10^3-10^6 in 1-8 variables",
    "univariate": "one variable of degree 10^5-10^6",
}


def load(path):
    with open(path) as f:
        return list(csv.DictReader(f, delimiter="\t"))


def plot(rows, path, peer):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fams = [f for f in FAMILIES if any(r["family"] == f for r in rows)]
    fig, ax = plt.subplots(figsize=(11, 4.8))
    x, labels, colors = 0, [], []
    palette = ["#4c72b0", "#dd8452", "#55a868", "#c44e52", "#8172b3", "#937860", "#da8bc3",
               "#8c8c8c", "#ccb974", "#64b5cd"]
    ticks = []
    for fi, fam in enumerate(fams):
        for r in [r for r in rows if r["family"] == fam]:
            ratio = float(r["ours1"]) / float(r["peer1"])
            ax.bar(x, ratio, color=palette[fi % len(palette)],
                   label=TITLES.get(fam, fam) if fam not in labels else None)
            if fam not in labels:
                labels.append(fam)
            ticks.append((x, r["input"]))
            x += 1
        x += 1
    ax.axhline(1.0, color="black", linewidth=0.8)
    ax.axhline(0.5, color="gray", linewidth=0.6, linestyle="--")
    ax.set_yscale("log")
    ax.set_ylabel("ours / %s, one thread each (log)" % peer)
    ax.set_xticks([t for t, _ in ticks])
    ax.set_xticklabels([n for _, n in ticks], rotation=60, ha="right", fontsize=7)
    ax.set_title("gcd over Z from text: gcd6 / %s by family (below 1: gcd6 faster)" % peer)
    ax.legend(fontsize=8, loc="upper left", ncol=3)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def block(rows, peer, machine):
    out = [START, "", "## The multivariate gcd (`gcd6 gcd`'s engine) beside %s" % peer, "",
           "Written by `scripts/bench-report.sh --mgcd CORES` from one run of "
           "`bench_flint3_mgcd` (bench/mgcd_bench.hpp). Each side is timed from its text: ours "
           "reads A and B as the program does (`parse_poly_parallel`, in pieces on the gcd's "
           "threads) and runs the gcd; %s runs `fmpz_mpoly_set_str_pretty` "
           "on both and `fmpz_mpoly_gcd`. One thread is pinned to one core of the set (named "
           "below), all cores is the whole set; each cell is the median of interleaved rounds, and every "
           "result is checked equal to %s's (both with a positive leading coefficient in the "
           "lexicographic order, x1 first). The method is the one the cost model chose for the "
           "input (dense, sparse) or the early answer that settled it; the shares are the "
           "largest stages of ours on one thread." % (peer, peer), ""]
    out += ["- " + m for m in machine] + [""]
    out += ["![gcd6 / %s by family](benchmarks/mgcd-ratio.png)" % peer, ""]
    out += ["| family | input | terms of A | terms of G | ours, 1 thread (s) | %s, 1 thread (s) "
            "| ours, all cores (s) | %s, all cores (s) | ours 1 / %s 1 | ours all / %s 1 | "
            "method | stage shares (%%) | results |" % (peer, peer, peer, peer),
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for fam in FAMILIES:
        for r in [r for r in rows if r["family"] == fam]:
            o1, p1, oT, pT = (float(r[k]) for k in ("ours1", "peer1", "oursT", "peerT"))
            q1, qT = o1 / p1, oT / p1
            out.append("| %s | %s | %s | %s | %.3f | %.3f | %.3f | %.3f | %s | %s | %s | %s | %s |"
                       % (fam, r["input"], r["terms_a"], r["terms_g"], o1, p1, oT, pT,
                          ("**%.2f**" % q1) if q1 <= 1 else "%.2f" % q1,
                          ("**%.2f**" % qT) if qT <= 1 else "%.2f" % qT,
                          r["method"], r["shares"], r["same"]))
    out += ["", END]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tsv", required=True)
    ap.add_argument("--doc", required=True)
    ap.add_argument("--machine", required=True)
    ap.add_argument("--peer", default="FLINT 3")
    a = ap.parse_args()
    rows = load(a.tsv)
    with open(a.machine) as f:
        machine = [line.strip() for line in f if line.strip()]
    os.makedirs(os.path.join(a.doc, "benchmarks"), exist_ok=True)
    plot(rows, os.path.join(a.doc, "benchmarks", "mgcd-ratio.png"), a.peer)
    page = os.path.join(a.doc, "benchmarks.md")
    try:
        with open(page) as f:
            text = f.read()
    except OSError:
        text = "# Benchmarks\n"
    new = block(rows, a.peer, machine)
    if START in text and END in text:
        pre, rest = text.split(START, 1)
        text = pre + new + rest.split(END, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n" + new + "\n"
    with open(page, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
