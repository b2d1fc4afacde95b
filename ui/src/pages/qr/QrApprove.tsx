/** Approving a login shown as a QR code ("/qr/"). */
export function QrApprove() {
  return <main className="tw-page tw-page-center" />;
}
