# SPDX-License-Identifier: MIT
# Run by cpack on the staged files: its strip keeps the compiler's version
# strings in the program's .comment section, which Debian's packages drop.
execute_process(
  COMMAND objcopy --remove-section=.comment ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/tarnwell
  COMMAND_ERROR_IS_FATAL ANY)
