// The library as a program: `./liblumo.so` shows the About alert and quits.
//
// The shared object carries a program interpreter and an entry point (see
// CMakeLists.txt). When it is executed, the dynamic loader maps it as the
// main program, initialises its dependencies and jumps to the entry with the
// process's initial stack. It does not run the constructors of the main
// program itself, so the entry hands over to the C library's start routine
// exactly as a program's start code would; that runs them, calls the launch
// function and exits with its result. Loaded as an ordinary library, none of
// this is used.

#include "LUMOApplication.h"

#ifdef LUMO_PROGRAM_INTERPRETER

#include <features.h>

// Older C libraries leave the main program's constructors to the start code.
#if !__GLIBC_PREREQ(2, 34)
#error "the launch entry needs glibc 2.34 or later"
#endif

extern "C" {

__attribute__((section(".interp"), used)) const char lumoProgramInterpreter[] =
    LUMO_PROGRAM_INTERPRETER;

__attribute__((visibility("hidden"), used)) int lumoLaunchMain(int, char**, char**)
{
	LUMOApplication* application = new LUMOApplication();
	application->Run();
	delete application;
	return 0;
}

} // extern "C"

#if defined(__x86_64__)
// At entry %rsp points at argc, then argv and the environment, and %rdx holds
// the loader's finaliser. This calls
//   __libc_start_main(lumoLaunchMain, argc, argv, NULL, NULL, finaliser, stackEnd)
// on a 16-byte aligned stack; it never returns, it calls exit().
asm(R"(
	.text
	.globl lumo_launch_entry
	.hidden lumo_launch_entry
	.type lumo_launch_entry, @function
lumo_launch_entry:
	.cfi_startproc
	.cfi_undefined rip
	endbr64
	xorl %ebp, %ebp
	movq %rdx, %r9
	popq %rsi
	movq %rsp, %rdx
	andq $-16, %rsp
	pushq %rax
	pushq %rsp
	xorl %r8d, %r8d
	xorl %ecx, %ecx
	leaq lumoLaunchMain(%rip), %rdi
	call *__libc_start_main@GOTPCREL(%rip)
	hlt
	.cfi_endproc
	.size lumo_launch_entry, .-lumo_launch_entry
)");
#else
#error "the launch entry is written for x86-64 only"
#endif

#endif // LUMO_PROGRAM_INTERPRETER
