// The AVX2 copy of batch.cpp, for the batched rates.
#include "rates/batch.cpp"
