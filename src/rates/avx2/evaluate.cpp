// The AVX2 copy of evaluate.cpp.
#include "rates/evaluate.cpp"
