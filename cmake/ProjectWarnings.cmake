# Warnings are errors in the project's own code; JUCE's sources compile inside the
# plug-in target too, so those get the flags per source file, not per target.
set(VANTOR_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers -Werror)

function(vantor_strict_warnings target)
    target_compile_options(${target} PRIVATE ${VANTOR_WARNING_FLAGS})
endfunction()

function(vantor_strict_warnings_for_sources)
    foreach(src IN LISTS ARGN)
        if(src MATCHES "\\.cpp$")
            set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${VANTOR_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
