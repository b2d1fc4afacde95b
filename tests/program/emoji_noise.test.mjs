// The web client's own custom emoji preparation (`emojiImageBytes`, bundled into the probe) in the real
// program's webview, whose canvas answers a WebP request with PNG: 128 × 128 noise with random alpha stays
// above 65,536 bytes after its one encode and is refused with the text users see; a picture that fits is made.
import { check, clientModuleScript, finish, probe, runProgram } from "./harness.mjs";

const emojiImage = await clientModuleScript("ui/src/emoji/emoji-image.ts", "emojiImage");

const { report } = await runProgram({
    probeScript: probe(`${emojiImage}
        const png = async (w, h, fill) => {
            const canvas = new OffscreenCanvas(w, h);
            const context = canvas.getContext("2d");
            fill(context, w, h);
            return canvas.convertToBlob({ type: "image/png" });
        };
        const noise = await png(128, 128, (context, w, h) => {
            const pixels = context.createImageData(w, h);
            for (let at = 0; at < pixels.data.length; at += 65536) crypto.getRandomValues(pixels.data.subarray(at, at + 65536));
            context.putImageData(pixels, 0, 0);
        });
        const halves = await png(1000, 500, (context, w, h) => {
            context.fillStyle = "#ff0000";
            context.fillRect(0, 0, w / 2, h);
            context.fillStyle = "#0000ff";
            context.fillRect(w / 2, 0, w / 2, h);
        });
        const outcome = (made) => made.then((bytes) => ({ bytes: bytes.length, png: bytes[0] === 0x89 }), (error) => ({ error: error.message }));
        return {
            webpAnswer: (await new OffscreenCanvas(1, 1).convertToBlob({ type: "image/webp" })).type,
            noise: await outcome(emojiImage.emojiImageBytes(noise)),
            halves: await outcome(emojiImage.emojiImageBytes(halves)),
            refusal: emojiImage.CANNOT_SHRINK,
        };
    `),
    until: (candidate) => candidate.value !== undefined || candidate.error !== undefined,
});

const value = report.value ?? {};
check(value.webpAnswer === "image/png", "this webview's canvas answers a WebP request with PNG", report);
check(value.noise?.error === value.refusal, "noise of 128 × 128 is refused as too large for an emoji", report);
check(value.halves?.png === true && value.halves.bytes <= 65_536, "a picture that fits is made as one PNG within 65,536 bytes", report);
finish();
