/* A QEMU TCG plugin that counts every guest instruction, split by address:
   the kernel's (the upper half), the static programs' below 4 GiB (the VM's
   /init and the bench's guest program, whose thread emulates the unit) and
   the rest of user space (the dynamic programs the bench measures); and
   the system calls that the dynamic programs make. Each time the guest
   executes the marker instruction it appends the counts so far to the file
   of its out= argument, one line "kernel static dynamic calls".
   Usage: -plugin libcount_instructions.so,out=FILE */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

enum Region { kKernel, kStatic, kDynamic, kRegions };
enum { kCalls = kRegions, kCounts };

/* nopl 0x504d4b01(%rax): a no-op anywhere else. */
static const unsigned char kMarker[] = {0x0f, 0x1f, 0x80, 0x01, 0x4b, 0x4d, 0x50};
static const unsigned char kSyscall[] = {0x0f, 0x05};

/* With -icount the vCPUs run in turns on one thread: no locks needed. */
static uint64_t counts[kCounts];
static FILE *out;

static enum Region RegionOf(uint64_t address) {
  if (address >> 63) return kKernel;
  return address < (UINT64_C(1) << 32) ? kStatic : kDynamic;
}

static void Mark(unsigned int vcpu, void *data) {
  (void)vcpu;
  (void)data;
  fprintf(out, "%" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", counts[kKernel],
          counts[kStatic], counts[kDynamic], counts[kCalls]);
  fflush(out);
}

static void Translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
  (void)id;
  const size_t n = qemu_plugin_tb_n_insns(tb);
  for (size_t i = 0; i < n; ++i) {
    struct qemu_plugin_insn *insn = qemu_plugin_tb_get_insn(tb, i);
    const enum Region region = RegionOf(qemu_plugin_insn_vaddr(insn));
    qemu_plugin_register_vcpu_insn_exec_inline(insn, QEMU_PLUGIN_INLINE_ADD_U64, &counts[region],
                                               1);
    if (region == kDynamic && qemu_plugin_insn_size(insn) == sizeof kSyscall &&
        memcmp(qemu_plugin_insn_data(insn), kSyscall, sizeof kSyscall) == 0) {
      qemu_plugin_register_vcpu_insn_exec_inline(insn, QEMU_PLUGIN_INLINE_ADD_U64, &counts[kCalls],
                                                 1);
    }
    if (qemu_plugin_insn_size(insn) == sizeof kMarker &&
        memcmp(qemu_plugin_insn_data(insn), kMarker, sizeof kMarker) == 0) {
      qemu_plugin_register_vcpu_insn_exec_cb(insn, Mark, QEMU_PLUGIN_CB_NO_REGS, NULL);
    }
  }
}

static void Exited(qemu_plugin_id_t id, void *data) {
  (void)id;
  (void)data;
  fclose(out);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info, int argc,
                                           char **argv) {
  (void)info;
  if (argc != 1 || strncmp(argv[0], "out=", 4) != 0) {
    fprintf(stderr, "count_instructions: give out=FILE\n");
    return -1;
  }
  out = fopen(argv[0] + 4, "w");
  if (!out) {
    perror(argv[0] + 4);
    return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, Translated);
  qemu_plugin_register_atexit_cb(id, Exited, NULL);
  return 0;
}
