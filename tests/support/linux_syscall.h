// Wine runs a Windows program as an ordinary Linux process, so the Linux
// system call gate answers it directly. Two things are reachable only this
// way: memory that Wine reports as committed yet cannot be read (Wine keeps
// freed and decommitted memory mapped, reading as zeros), and the Linux
// process id that a Linux-side tool needs.
#pragma once

inline long linuxSyscall(long number, long first = 0, long second = 0) {
  long result;
  asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
  return result;
}

inline constexpr long kLinuxGetpid = 20;
inline constexpr long kLinuxMunmap = 91;
