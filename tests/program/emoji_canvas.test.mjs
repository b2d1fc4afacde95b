// The real program's webview has what custom emoji preparation needs: an off-screen 2D canvas
// and bitmap decoding, and, as WebKitGTK answers a WebP request with PNG, one PNG encode whose
// fitted 128 × 128 picture stays within the 65,536 bytes of an emoji.
import { check, finish, probe, runProgram } from "./harness.mjs";

const { report } = await runProgram({
    probeScript: probe(`
        const source = new OffscreenCanvas(1000, 500);
        const drawing = source.getContext("2d");
        const gradient = drawing.createLinearGradient(0, 0, 1000, 500);
        gradient.addColorStop(0, "#ff0000");
        gradient.addColorStop(1, "#0000ff");
        drawing.fillStyle = gradient;
        drawing.fillRect(0, 0, 1000, 500);
        const bitmap = await createImageBitmap(await source.convertToBlob({ type: "image/png" }));
        const canvas = new OffscreenCanvas(128, 128);
        const context = canvas.getContext("2d");
        const scale = Math.min(128 / bitmap.width, 128 / bitmap.height);
        context.drawImage(bitmap, 0, (128 - bitmap.height * scale) / 2, bitmap.width * scale, bitmap.height * scale);
        bitmap.close();
        const encoded = await canvas.convertToBlob({ type: "image/webp", quality: 0.92 });
        const corner = context.getImageData(0, 0, 1, 1).data[3];
        const middle = context.getImageData(64, 64, 1, 1).data[3];
        return { type: encoded.type, size: encoded.size, corner, middle };
    `),
    until: (candidate) => candidate.value !== undefined || candidate.error !== undefined,
});

const value = report.value ?? {};
check(["image/webp", "image/png"].includes(value.type), "the canvas encodes WebP or answers PNG", report);
check(value.size > 0 && value.size <= 65_536, "the fitted emoji stays within 65,536 bytes", report);
check(value.corner === 0 && value.middle === 255, "the letterbox stays transparent around the picture", report);
finish();
