# SPDX-License-Identifier: MIT
# Run by cpack on the staged files: its strip keeps the compiler's version
# strings in the programs' .comment sections, which Debian's packages drop.
foreach(program usr/bin/tarnwell usr/libexec/tarnwell/tarnwell-window)
  execute_process(
    COMMAND objcopy --remove-section=.comment ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
