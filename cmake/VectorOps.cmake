# Compile flags for the vector routines, confined to their own files: the rest of the
# DSP keeps the default strict maths and the baseline instruction set.
#
# - Both files: -fopenmp-simd (only the "omp simd" loop pragmas, no OpenMP runtime).
# - The transcendental file on x86-64 glibc: -fno-math-errno plus the SIMD declarations
#   in the file itself, so its loops call glibc's libmvec; libmvec is linked here.
#   GCC maps the declarations to libmvec itself; clang needs -fveclib=libmvec for the
#   same (its table covers exp, log, pow, sin and cos; the other loops stay scalar calls).
# The AVX2 and AVX-512 copies come from target_clones attributes in the sources, chosen
# at load time; no -march flag anywhere. Clang reports an "omp simd" loop it leaves
# scalar as a warning, which is expected there, so that one is off for clang.

set(_vector_dir ${CMAKE_CURRENT_LIST_DIR}/../engine/dsp/vector)
get_filename_component(_vector_dir ${_vector_dir} ABSOLUTE)

set(_vector_simd_flags "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(_vector_simd_flags -fopenmp-simd)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND _vector_simd_flags -Wno-pass-failed)
    endif()
    set_source_files_properties(
        ${_vector_dir}/VectorOps.cpp
        ${_vector_dir}/VectorOpsTranscendental.cpp
        PROPERTIES COMPILE_DEFINITIONS VANTOR_OPENMP_SIMD=1)
endif()
set_source_files_properties(${_vector_dir}/VectorOps.cpp
    PROPERTIES COMPILE_OPTIONS "${_vector_simd_flags}")

find_library(VANTOR_LIBMVEC mvec)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND VANTOR_LIBMVEC)
    set(_mvec_flags -fno-math-errno)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND _mvec_flags -fveclib=libmvec)
    endif()
    set_source_files_properties(${_vector_dir}/VectorOpsTranscendental.cpp PROPERTIES
        COMPILE_OPTIONS "${_vector_simd_flags};${_mvec_flags}"
        COMPILE_DEFINITIONS "VANTOR_OPENMP_SIMD=1;VANTOR_USE_LIBMVEC=1")
    target_link_libraries(vantor_dsp PUBLIC mvec m)
    message(STATUS "Vector maths: libmvec through target_clones (avx512f, avx2, default)")
else()
    set_source_files_properties(${_vector_dir}/VectorOpsTranscendental.cpp
        PROPERTIES COMPILE_OPTIONS "${_vector_simd_flags}")
    message(STATUS "Vector maths: plain loops (no libmvec)")
endif()

# Branch-free loops of the gain computers: -fno-trapping-math lets
# the compiler evaluate both arms of a select in vector lanes. Values and rounding are
# those of the strict build (no reassociation, no contraction); only floating-point
# exception flags, which nothing reads, may differ.
set(_dsp_dir ${CMAKE_CURRENT_LIST_DIR}/../engine/dsp)
get_filename_component(_dsp_dir ${_dsp_dir} ABSOLUTE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_source_files_properties(
        ${_dsp_dir}/blocks/DoubleCompressor.cpp
        PROPERTIES COMPILE_OPTIONS "-fno-trapping-math")
endif()
