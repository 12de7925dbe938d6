// The cost model of the item list: loops over the indices, in either
// direction, and removal at the head are linear in the count; removal from
// the back walks from the head every time and is quadratic.
#include "settings/ItemList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void Fill(CItemList& list, std::vector<char>& items)
{
    for (char& item : items)
        list.AddTail(&item);
}

void ForwardLoop(benchmark::State& state)
{
    std::vector<char> items(static_cast<std::size_t>(state.range(0)));
    CItemList list;
    Fill(list, items);
    for (auto _ : state)
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            benchmark::DoNotOptimize(list.GetAt(i));
    state.SetComplexityN(state.range(0));
}

void BackwardLoop(benchmark::State& state)
{
    std::vector<char> items(static_cast<std::size_t>(state.range(0)));
    CItemList list;
    Fill(list, items);
    for (auto _ : state)
        for (std::uint32_t i = list.GetCount(); i-- > 0;)
            benchmark::DoNotOptimize(list.GetAt(i));
    state.SetComplexityN(state.range(0));
}

void FillAndRemoveAll(benchmark::State& state)
{
    std::vector<char> items(static_cast<std::size_t>(state.range(0)));
    CItemList list;
    for (auto _ : state)
    {
        Fill(list, items);
        list.RemoveAll();
    }
    state.SetComplexityN(state.range(0));
}

void FillAndRemoveFromTheBack(benchmark::State& state)
{
    std::vector<char> items(static_cast<std::size_t>(state.range(0)));
    CItemList list;
    for (auto _ : state)
    {
        Fill(list, items);
        while (list.GetCount() > 0)
            list.RemoveAt(list.GetCount() - 1);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(ForwardLoop)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(BackwardLoop)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(FillAndRemoveAll)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(FillAndRemoveFromTheBack)->RangeMultiplier(4)->Range(64, 4 << 10)->Complexity();

BENCHMARK_MAIN();
