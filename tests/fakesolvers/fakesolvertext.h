#pragma once

// Text helpers the fake solvers share: they read input files line by line.

#include <sstream>
#include <string>
#include <vector>

namespace FakeSolverText
{
// The line without leading and trailing blanks, tabs and carriage returns.
inline std::string Trimmed(const std::string &line)
{
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The blank-separated words of a line.
inline std::vector<std::string> Words(const std::string &text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}
} // namespace FakeSolverText
