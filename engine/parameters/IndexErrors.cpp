/*
 * Throws std::out_of_range with fixed messages for failed subscripts and keys.
 */
#include "engine/parameters/IndexErrors.h"

#include <stdexcept>

void throwInvalidSubscript() { throw std::out_of_range("invalid vector subscript"); }

void throwInvalidKey() { throw std::out_of_range("invalid map<K, T> key"); }
