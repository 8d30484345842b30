// SPDX-License-Identifier: MIT
// Building the node list of a wide node and asking every item what the editor asks: the cost per
// item must not grow with the number of siblings, nor with the number of attributes; and walking
// the items of a deep document level by level, as `treskel tree` does: the cost per level must
// not grow with the depth.

#include <treskel/Treskel.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_NodeListWalk(benchmark::State& state) {
    const auto children = static_cast<int>(state.range(0));
    treskel::TTreskel treskel;
    treskel.SetValue("/root/Item[" + std::to_string(children - 1) + "]", "last");
    treskel.SetValue("/root/Item/@id", 0);

    for (auto _ : state) {
        treskel.ClearNodeLists();
        treskel::TTreskelNodeList* list = treskel.GetNodeList("/root");
        for (bool more = list->First(); more; more = list->Next()) {
            benchmark::DoNotOptimize(list->ItemIsValue());
            benchmark::DoNotOptimize(list->ItemHasSubNodes());
            benchmark::DoNotOptimize(list->ItemHasAttributes());
            benchmark::DoNotOptimize(list->ItemNode());
            benchmark::DoNotOptimize(list->ItemText());
        }
    }
    state.SetItemsProcessed(state.iterations() * children);
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(state.iterations() * children),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One element with that many attributes, listed as `treskel ls` lists it.
void BM_NodeListOfAttributes(benchmark::State& state) {
    const auto attributes = static_cast<int>(state.range(0));
    std::string xml = "<r";
    for (int i = 0; i < attributes; ++i)
        xml += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    xml += "/>";
    treskel::TTreskel treskel;
    treskel.LoadFromXML(xml);
    for (auto _ : state) {
        treskel.ClearNodeLists();
        treskel::TTreskelNodeList* list = treskel.GetNodeList("/r");
        for (bool more = list->First(); more; more = list->Next()) {
            benchmark::DoNotOptimize(list->ItemIsValue());
            benchmark::DoNotOptimize(list->ItemText());
        }
    }
    state.SetItemsProcessed(state.iterations() * attributes);
}

// Elements nested that deep, every level's items listed from its node down, as `treskel tree`
// prints them, and the node list of the deepest level by its path.
void BM_DeepTreeWalk(benchmark::State& state) {
    const auto depth = static_cast<int>(state.range(0));
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a n=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    treskel::TTreskel treskel;
    treskel.LoadFromXML(xml);
    std::string deepest;
    for (int i = 0; i < depth; ++i)
        deepest += "/a";
    for (auto _ : state) {
        std::size_t items = 0;
        std::vector<treskel::TTreskelItem> level = treskel::ItemsUnder(treskel.FindNode("/"));
        while (!level.empty()) {
            items += level.size();
            level = treskel::ItemsUnder(level.back().node);
        }
        benchmark::DoNotOptimize(items);
        treskel.ClearNodeLists();
        benchmark::DoNotOptimize(treskel.GetNodeList(deepest)->Count());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}

} // namespace

BENCHMARK(BM_NodeListWalk)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeListOfAttributes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepTreeWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
