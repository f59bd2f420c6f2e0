# The project's own code is compiled with these warnings; JUCE's sources compile inside the
# plug-in target too, so those get the flags per source file, not per target. Warnings stop
# the build only where asked (CI does): a newer or another compiler finds new ones, and those
# must not stop a user's or a packager's build.
option(VANTOR_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)
set(VANTOR_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(VANTOR_WARNINGS_AS_ERRORS)
    list(APPEND VANTOR_WARNING_FLAGS -Werror)
endif()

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
