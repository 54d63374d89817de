/* Shims for calling the DLL's exports with known registers. Single-threaded
 * use only: the scratch cells are static. */
	.data
target:		.long 0
record:		.long 0
esp_before:	.long 0
esp_after:	.long 0
r_eax:		.long 0
r_ebx:		.long 0
r_esi:		.long 0
r_edi:		.long 0
r_ebp:		.long 0
fpu_env:	.space 28
fpu_status:	.word 0

	.text
/* void CallRegister(routine, eax, edx, ecx, record) */
	.globl	_CallRegister
_CallRegister:
	pushl	%ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	movl	20(%esp), %eax
	movl	%eax, target
	movl	36(%esp), %eax
	movl	%eax, record
	movl	%esp, esp_before
	movl	24(%esp), %eax
	movl	28(%esp), %edx
	movl	32(%esp), %ecx
	jmp	call_target

/* void CallStack(routine, args, count, record) */
	.globl	_CallStack
_CallStack:
	pushl	%ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	movl	20(%esp), %eax
	movl	%eax, target
	movl	32(%esp), %eax
	movl	%eax, record
	movl	%esp, esp_before
	movl	24(%esp), %esi
	movl	28(%esp), %ecx
1:	testl	%ecx, %ecx
	jz	2f
	decl	%ecx
	pushl	(%esi,%ecx,4)
	jmp	1b
2:	movl	$0x5A5A5A5A, %eax
	movl	$0x6B6B6B6B, %edx
	movl	$0x7C7C7C7C, %ecx

call_target:
	movl	$0x11111111, %ebx
	movl	$0x22222222, %esi
	movl	$0x33333333, %edi
	movl	$0x44444444, %ebp
	call	*target
	movl	%esp, esp_after
	movl	%eax, r_eax
	movl	%ebx, r_ebx
	movl	%esi, r_esi
	movl	%edi, r_edi
	movl	%ebp, r_ebp
	fnstsw	fpu_status
	fnstenv	fpu_env
	fldenv	fpu_env
	movl	esp_before, %esp
	movl	record, %ecx
	movl	r_eax, %eax
	movl	%eax, 0(%ecx)
	movl	esp_after, %eax
	subl	esp_before, %eax
	movl	%eax, 4(%ecx)
	movl	r_ebx, %eax
	movl	%eax, 8(%ecx)
	movl	r_esi, %eax
	movl	%eax, 12(%ecx)
	movl	r_edi, %eax
	movl	%eax, 16(%ecx)
	movl	r_ebp, %eax
	movl	%eax, 20(%ecx)
	movw	fpu_env+8, %ax
	movw	%ax, 24(%ecx)
	movzwl	fpu_status, %eax
	shrl	$11, %eax
	andl	$7, %eax
	movw	%ax, 26(%ecx)
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	ret
