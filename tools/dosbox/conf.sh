# Sourced by the shell scripts that run DOSBox: prints a DOSBox
# configuration from intro.conf.in beside this file.
#   dosbox_conf MACHINE CYCLES CAPTURES_DIR MOUNT_DIR AUTOEXEC
# AUTOEXEC may hold several lines.
dosbox_conf() {
  local conf
  conf=$(<"$(dirname "${BASH_SOURCE[0]}")/intro.conf.in")
  conf=${conf//@MACHINE@/"$1"}
  conf=${conf//@CYCLES@/"$2"}
  conf=${conf//@CAPTURES_DIR@/"$3"}
  conf=${conf//@MOUNT_DIR@/"$4"}
  conf=${conf//@AUTOEXEC@/"$5"}
  printf '%s\n' "$conf"
}
