#pragma once

// Lookups by index or key fail with these fixed texts, whatever the standard library
// would write, so that callers and tests can rely on them.
[[noreturn]] void throwInvalidSubscript();  // std::out_of_range("invalid vector subscript")
[[noreturn]] void throwInvalidKey();        // std::out_of_range("invalid map<K, T> key")
