// Building the node list of a wide node and asking every item what the editor asks: the cost per
// item must not grow with the number of siblings.

#include <treskel/Treskel.h>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_NodeListWalk)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
