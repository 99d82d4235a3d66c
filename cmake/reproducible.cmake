# The Windows program comes out byte for byte the same from any build
# directory, at any time, for any user:
# - no build directory or source path in the objects (__FILE__, debug
#   info); the exe is stripped and uses neither today, so this guards what
#   a later change might add;
# - a PE header time stamp of 0 instead of the link time. Given
#   SOURCE_DATE_EPOCH, ld would write that instead, but then an exe left
#   from an older commit in a reused build tree would differ from a fresh
#   build of the new one.
# Static libraries need nothing here: Debian's ar writes them in its
# deterministic mode (zero dates and owners) by default.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
add_link_options(-Wl,--no-insert-timestamp)
