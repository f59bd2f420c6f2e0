#include "engine/dsp/vector/VectorOps.h"

void VectorOps::fill(float* dst, float value, std::size_t n) noexcept { ScalarVectorOps::fill(dst, value, n); }
void VectorOps::copy(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::copy(src, dst, n); }
void VectorOps::slope(float* dst, float start, float step, std::size_t n) noexcept { ScalarVectorOps::slope(dst, start, step, n); }
void VectorOps::add(const float* a, const float* b, float* dst, std::size_t n) noexcept { ScalarVectorOps::add(a, b, dst, n); }
void VectorOps::addConstant(const float* src, float c, float* dst, std::size_t n) noexcept { ScalarVectorOps::addConstant(src, c, dst, n); }
void VectorOps::subtract(const float* a, const float* b, float* dst, std::size_t n) noexcept { ScalarVectorOps::subtract(a, b, dst, n); }
void VectorOps::subtractConstant(const float* src, float c, float* dst, std::size_t n) noexcept { ScalarVectorOps::subtractConstant(src, c, dst, n); }
void VectorOps::multiply(const float* a, const float* b, float* dst, std::size_t n) noexcept { ScalarVectorOps::multiply(a, b, dst, n); }
void VectorOps::multiplyConstant(const float* src, float c, float* dst, std::size_t n) noexcept { ScalarVectorOps::multiplyConstant(src, c, dst, n); }
void VectorOps::divide(const float* a, const float* b, float* dst, std::size_t n) noexcept { ScalarVectorOps::divide(a, b, dst, n); }
void VectorOps::divideConstant(const float* src, float c, float* dst, std::size_t n) noexcept { ScalarVectorOps::divideConstant(src, c, dst, n); }
void VectorOps::constantDivide(float c, const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::constantDivide(c, src, dst, n); }
void VectorOps::minimum(const float* a, const float* b, float* dst, std::size_t n) noexcept { ScalarVectorOps::minimum(a, b, dst, n); }
void VectorOps::maximum(const float* a, const float* b, float* dst, std::size_t n) noexcept { ScalarVectorOps::maximum(a, b, dst, n); }
float VectorOps::minimumOf(const float* src, std::size_t n) noexcept { return ScalarVectorOps::minimumOf(src, n); }
float VectorOps::maximumOf(const float* src, std::size_t n) noexcept { return ScalarVectorOps::maximumOf(src, n); }
void VectorOps::abs(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::abs(src, dst, n); }
void VectorOps::square(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::square(src, dst, n); }
void VectorOps::thresholdBelow(const float* src, float level, float* dst, std::size_t n) noexcept { ScalarVectorOps::thresholdBelow(src, level, dst, n); }
void VectorOps::thresholdAbove(const float* src, float level, float* dst, std::size_t n) noexcept { ScalarVectorOps::thresholdAbove(src, level, dst, n); }
void VectorOps::exp(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::exp(src, dst, n); }
void VectorOps::ln(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::ln(src, dst, n); }
void VectorOps::log10(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::log10(src, dst, n); }
void VectorOps::power(const float* base, const float* exponent, float* dst, std::size_t n) noexcept { ScalarVectorOps::power(base, exponent, dst, n); }
void VectorOps::powerConstant(const float* src, float exponent, float* dst, std::size_t n) noexcept { ScalarVectorOps::powerConstant(src, exponent, dst, n); }
void VectorOps::tanh(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::tanh(src, dst, n); }
void VectorOps::sin(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::sin(src, dst, n); }
void VectorOps::cos(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::cos(src, dst, n); }
void VectorOps::atan(const float* src, float* dst, std::size_t n) noexcept { ScalarVectorOps::atan(src, dst, n); }
void VectorOps::biquad(BiquadState& state, float* data, std::size_t n) noexcept { ScalarVectorOps::biquad(state, data, n); }
