// Figures of the built-in engine's benchmark programs: a measure taken over
// rounds, printed as one "result" line that bench/run.sh reads.
#pragma once

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

struct Figures {
    std::vector<double> values;

    void Add(double value) { values.push_back(value); }
    bool Empty() const { return values.empty(); }
    double Min() const { return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end()); }
    double Max() const { return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()); }
    double Mean() const
    {
        return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    }
    double Median() const
    {
        if (values.empty())
            return 0.0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    }
};

// "result <name> <min> <median> <max> <mean> <rounds>"; nothing for a
// measure that no round could take, so the table says "not measured".
inline void PrintResult(const std::string& name, const Figures& figures)
{
    if (figures.Empty())
        return;
    std::printf("result %s %.2f %.2f %.2f %.2f %d\n", name.c_str(), figures.Min(), figures.Median(), figures.Max(),
                figures.Mean(), static_cast<int>(figures.values.size()));
    std::fflush(stdout);
}

// "sample <name> <value>" for every value, so that a script can pool the
// rounds of several runs taken in turn with another program's.
inline void PrintSamples(const std::string& name, const Figures& figures)
{
    for (double value : figures.values)
        std::printf("sample %s %.2f\n", name.c_str(), value);
    std::fflush(stdout);
}

// The value of "name=value" among the arguments, or fallback.
inline std::string Argument(int argc, char** argv, const std::string& name, const std::string& fallback)
{
    const std::string prefix = name + "=";
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.compare(0, prefix.size(), prefix) == 0)
            return argument.substr(prefix.size());
    }
    return fallback;
}

inline int NumberArgument(int argc, char** argv, const std::string& name, int fallback)
{
    const std::string text = Argument(argc, argv, name, std::string());
    const int value = text.empty() ? fallback : std::atoi(text.c_str());
    return value > 0 ? value : fallback;
}
