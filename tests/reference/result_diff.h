#pragma once
// Compares two analysis results and says, readably, where they first part.

#include <string>

#include "reference/literal_analysis.h"

namespace korvex::literal {

// Empty when expected and actual agree in every file byte, table row,
// statistics cell, slot count and progress step; otherwise the first
// difference of each part that differs.
std::string describeDifferences(const RunResult& expected, const RunResult& actual);

// The first difference between two byte strings, with the line around it
// shown with its control and high bytes escaped; empty when equal.
std::string firstByteDifference(const std::string& expected, const std::string& actual);

// Bytes as a C string literal body: printable ASCII as is, the rest as \ooo.
std::string escaped(const std::string& bytes);

}  // namespace korvex::literal
