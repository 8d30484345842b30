// SPDX-License-Identifier: MIT
// Building and reading a document by path, 10,000 and 100,000 items, beside pugixml's XPath
// doing the same lookups. The time per operation must not grow with the size.

#include <treskel/Treskel.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

std::string ItemPath(int i) {
    return "/root/Item[" + std::to_string(i) + "]/@id";
}

// SetValue("/root/Item[i]/@id", i) for every i: each write creates the next Item.
void BM_BuildByPath(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        treskel::TTreskel treskel;
        for (int i = 0; i < items; ++i)
            treskel.SetValue(ItemPath(i), i);
        benchmark::DoNotOptimize(treskel.FindNode("/root"));
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The same build through the context: "../Item[i]//@id" steps from one Item to the next.
void BM_BuildByContext(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        treskel::TTreskel treskel;
        treskel.SetValue("/root/Item//@id", 0);
        for (int i = 1; i < items; ++i)
            treskel.SetValue("../Item[" + std::to_string(i) + "]//@id", i);
        benchmark::DoNotOptimize(treskel.FindNode("/root"));
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_ReadByPath(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    treskel::TTreskel treskel;
    for (int i = 0; i < items; ++i)
        treskel.SetValue(ItemPath(i), i);
    for (auto _ : state) {
        for (int i = 0; i < items; ++i)
            benchmark::DoNotOptimize(treskel.GetValue(ItemPath(i)));
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// pugixml: the build with XPath finding the parent and appending, and the reads with XPath
// (positions count from 1 there).
void BM_XPathBuild(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pugi::xml_document document;
        document.append_child("root");
        for (int i = 0; i < items; ++i) {
            pugi::xml_node root = document.select_node("/root").node();
            root.append_child("Item").append_attribute("id").set_value(i);
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The same lookup as SetValue's: the Item at a position is looked up by XPath and appended
// when it is missing.
void BM_XPathBuildByPosition(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("root");
        for (int i = 0; i < items; ++i) {
            const std::string query = "/root/Item[" + std::to_string(i + 1) + "]";
            pugi::xml_node item = document.select_node(query.c_str()).node();
            if (!item)
                item = root.append_child("Item");
            item.append_attribute("id").set_value(i);
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_XPathRead(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    for (int i = 0; i < items; ++i)
        root.append_child("Item").append_attribute("id").set_value(i);
    for (auto _ : state) {
        for (int i = 0; i < items; ++i) {
            const std::string query = "/root/Item[" + std::to_string(i + 1) + "]/@id";
            benchmark::DoNotOptimize(document.select_node(query.c_str()).attribute().value());
        }
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// <r> with N children <item id="i"><name>i</name></item>.
std::string WideItems(int items) {
    std::string text = "<r>";
    for (int i = 0; i < items; ++i) {
        const std::string id = std::to_string(i);
        text += "<item id=\"" + id + "\"><name>" + id + "</name></item>";
    }
    return text + "</r>";
}

// FindNode of the last item by the path that the benchmark's Path gives.
template <class Path> void FindLastItem(benchmark::State& state, Path path) {
    const auto items = static_cast<int>(state.range(0));
    treskel::TTreskel treskel;
    treskel.LoadFromXML(WideItems(items));
    const std::string last = path(items - 1);
    if (!treskel.FindNode(last))
        state.SkipWithError("the path finds nothing");
    for (auto _ : state)
        benchmark::DoNotOptimize(treskel.FindNode(last));
    state.SetItemsProcessed(state.iterations());
}

void BM_FindLastByAttributePredicate(benchmark::State& state) {
    FindLastItem(state, [](int i) { return "/r/item[@id='" + std::to_string(i) + "']"; });
}

void BM_FindLastByChildPredicate(benchmark::State& state) {
    FindLastItem(state, [](int i) { return "/r/item[name='" + std::to_string(i) + "']"; });
}

void BM_FindLastByIndex(benchmark::State& state) {
    FindLastItem(state, [](int i) { return "/r/item[" + std::to_string(i) + "]"; });
}

// pugixml's XPath with the attribute predicate.
void BM_XPathFindLastByAttributePredicate(benchmark::State& state) {
    const auto items = static_cast<int>(state.range(0));
    pugi::xml_document document;
    const std::string text = WideItems(items);
    document.load_string(text.c_str());
    const std::string query = "/r/item[@id='" + std::to_string(items - 1) + "']";
    const pugi::xpath_query compiled(query.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.select_node(compiled).node());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BuildByPath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildByContext)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByPath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XPathBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XPathBuildByPosition)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XPathRead)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastByAttributePredicate)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindLastByChildPredicate)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindLastByIndex)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XPathFindLastByAttributePredicate)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
