#!/usr/bin/python3
"""The path build and reads of PathBenchmark done with lxml: find() for the lookups (positions
count from 1 there) and SubElement() to create what is missing. Prints microseconds per
operation."""

import sys
import time

from lxml import etree


def build(items):
    root = etree.Element("root")
    for i in range(items):
        item = root.find(f"Item[{i + 1}]")
        if item is None:
            item = etree.SubElement(root, "Item")
        item.set("id", str(i))
    return root


def read(root, items):
    for i in range(items):
        root.find(f"Item[{i + 1}]").get("id")


for items in map(int, sys.argv[1:] or ["10000", "100000"]):
    start = time.perf_counter()
    root = build(items)
    built = time.perf_counter()
    read(root, items)
    done = time.perf_counter()
    print(f"lxml build {items}: {(built - start) / items * 1e6:.2f} us/op")
    print(f"lxml read {items}: {(done - built) / items * 1e6:.2f} us/op")
