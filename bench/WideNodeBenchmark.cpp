// SPDX-License-Identifier: MIT
// Erasing and emptying one child of a wide node by an indexed path: the cost per operation must
// not grow with the number of siblings. Each iteration measures one edit of a node of the given
// size; the node is refilled outside the measured time.

#include <treskel/Treskel.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// <r> with children <item>x</item>.
void LoadWideNode(treskel::TTreskel& treskel, int children) {
    std::string text = "<r>";
    for (int i = 0; i < children; ++i)
        text += "<item>x</item>";
    text += "</r>";
    treskel.LoadFromXML(text);
}

// EraseNode("/r/item[500]"), then one item appended at the end, by the node and not by a path:
// a path lookup would rebuild whatever the erase left out of date outside the measured time.
void BM_EraseWideChild(benchmark::State& state) {
    treskel::TTreskel treskel;
    LoadWideNode(treskel, static_cast<int>(state.range(0)));
    treskel::XmlNode root = treskel.FindNode("/r");
    treskel.FindNode("/r/item[500]"); // the index exists before the first erase
    for (auto _ : state) {
        treskel.EraseNode("/r/item[500]");
        state.PauseTiming();
        root.AppendElement("item").SetValue("x");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// SetNodeEmpty("/r/item[500]"), then its text written again through the node.
void BM_EmptyWideChild(benchmark::State& state) {
    treskel::TTreskel treskel;
    LoadWideNode(treskel, static_cast<int>(state.range(0)));
    treskel::XmlNode item = treskel.FindNode("/r/item[500]");
    for (auto _ : state) {
        treskel.SetNodeEmpty("/r/item[500]");
        state.PauseTiming();
        item.SetValue("x");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_EraseWideChild)->Arg(1000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyWideChild)->Arg(1000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);
