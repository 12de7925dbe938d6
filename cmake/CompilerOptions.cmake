# Warning, sanitizer and runtime settings shared by every target.

function(quorbinet_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wformat=2 -Wno-unused-parameter)
  if(QUORBINET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WIN32)
    # Single-byte (ANSI) texts throughout; the oldest API level the program targets
    # that still offers everything it calls.
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN STRICT _WIN32_WINNT=0x0501 WINVER=0x0501
      _WIN32_IE=0x0600)
  elseif(QUORBINET_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Link the compiler's runtime into the executable, so that it needs no DLL
# beside it.
function(quorbinet_static_runtime target)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
