#!/usr/bin/env bash
# Stands in for qemu-system-x86_64 where KVM is present but cannot run the guest, as a nested KVM
# may; OVL_NETBOOT_FAKE_BROKEN_KVM says how it goes wrong. Takes qemu's arguments: the second
# -serial file: is where the firmware shows its screen, which no guest here ever reaches.
#   exit    qemu fails at start (as -cpu host does there)
#   reset   the firmware shows its banner, then the guest resets, so qemu ends (-no-reboot)
#   silent  qemu runs on and the guest shows nothing
#   stuck   the firmware shows its banner, then nothing more
serials=() previous=
for arg in "$@"; do
  [ "$previous" = -serial ] && serials+=("${arg#file:}")
  previous=$arg
done
firmware=${serials[1]:?no second -serial file: for the firmware}
banner() { printf 'SeaBIOS (version of a broken KVM)\r\n' >"$firmware"; }
echo "qemu-system-x86_64: warning: host doesn't support requested feature: CPUID.01H:ECX.pni [bit 0]" >&2
case ${OVL_NETBOOT_FAKE_BROKEN_KVM:-} in
  exit) echo "qemu-system-x86_64: error: failed to set MSR 0x10a" >&2; exit 1 ;;
  reset) banner; sleep 2; exit 0 ;;
  silent) exec sleep infinity ;;
  stuck) banner; exec sleep infinity ;;
  *) echo "broken_kvm_qemu.sh: unknown OVL_NETBOOT_FAKE_BROKEN_KVM '${OVL_NETBOOT_FAKE_BROKEN_KVM:-}'" >&2; exit 2 ;;
esac
