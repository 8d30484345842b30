#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The path build and reads of PathBenchmark done with lxml: find() for the lookups (positions
count from 1 there) and SubElement() to create what is missing; and the reads again with
lxml's XPath. Prints microseconds per operation for each size given (default 500 1000 2000):
lxml's find() of "Item[n]" grows much faster than linearly, so larger sizes take very long."""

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


def read_find(root, items):
    for i in range(items):
        root.find(f"Item[{i + 1}]").get("id")


def read_xpath(root, items):
    for i in range(items):
        root.xpath(f"Item[{i + 1}]/@id")


for items in map(int, sys.argv[1:] or ["500", "1000", "2000"]):
    start = time.perf_counter()
    root = build(items)
    built = time.perf_counter()
    read_find(root, items)
    found = time.perf_counter()
    read_xpath(root, items)
    done = time.perf_counter()
    print(f"lxml {items} items: build {(built - start) / items * 1e6:.1f} us/op, "
          f"find {(found - built) / items * 1e6:.1f} us/op, "
          f"xpath {(done - found) / items * 1e6:.1f} us/op", flush=True)
