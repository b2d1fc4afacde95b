import { render, screen } from "@testing-library/react";
import jsQR from "jsqr";
import QRCode from "qrcode";
import { describe, expect, it } from "vitest";
import { QrCode } from "./QrCode";

const SCALE = 4;

/** Rasterises the QR drawing from its SVG: the white square, then each "M x y h1v1h-1z" module. */
function rasterise(svg: SVGSVGElement) {
  const side = Number(svg.getAttribute("viewBox")?.split(" ")[2]);
  const pixels = side * SCALE;
  const data = new Uint8ClampedArray(pixels * pixels * 4).fill(255);
  const d = svg.querySelector("path")?.getAttribute("d") ?? "";
  for (const match of d.matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    const x = Number(match[1]);
    const y = Number(match[2]);
    for (let dy = 0; dy < SCALE; dy += 1) {
      for (let dx = 0; dx < SCALE; dx += 1) {
        const at = ((y * SCALE + dy) * pixels + x * SCALE + dx) * 4;
        data[at] = data[at + 1] = data[at + 2] = 0;
      }
    }
  }
  return { data, pixels, side };
}

describe("QrCode", () => {
  it.each([
    ["a sign-in link", "https://localhost:8443/qr/#t=3q2-7_Zx9AbCdEf0123456789"],
    ["digits only", "0123456789012345"],
    ["Arabic text", "مرحبا بك في فيلمور"],
    ["a long text", "x".repeat(600)],
  ])("decodes back to %s", (_case, value) => {
    render(<QrCode value={value} label="Scan to log in" />);
    const svg = screen.getByRole("img", { name: "Scan to log in" }) as unknown as SVGSVGElement;
    const { data, pixels } = rasterise(svg);
    expect(jsQR(data, pixels, pixels)?.data).toBe(value);
  });

  it("draws level M with a border of two modules at the smallest version", () => {
    const value = "HELLO WORLD 123";
    render(<QrCode value={value} size={160} />);
    const svg = document.querySelector("svg.tw-qr") as SVGSVGElement;
    const expected = QRCode.create(value, { errorCorrectionLevel: "M" });
    const { side } = rasterise(svg);
    expect(side).toBe(expected.modules.size + 4);
    // Alphanumeric text of 15 characters fits version 1 (21 modules) at level M.
    expect(expected.modules.size).toBe(21);
    expect(svg.getAttribute("width")).toBe("160");
    expect(svg.getAttribute("height")).toBe("160");
    expect(svg.getAttribute("shape-rendering")).toBe("crispEdges");
    expect(svg.querySelector("rect")?.getAttribute("fill")).toBe("#FFFFFF");
    expect(svg.querySelector("path")?.getAttribute("fill")).toBe("#000000");
    // Exactly the encoder's dark modules at level M, shifted by the border (another level or mask
    // sets other format bits).
    const d = svg.querySelector("path")?.getAttribute("d") ?? "";
    const drawn = [...d.matchAll(/M(\d+) (\d+)h1v1h-1z/g)].map((match) => `${match[1]},${match[2]}`);
    const encoded: string[] = [];
    for (let y = 0; y < expected.modules.size; y += 1) {
      for (let x = 0; x < expected.modules.size; x += 1) {
        if (expected.modules.get(y, x)) encoded.push(`${x + 2},${y + 2}`);
      }
    }
    expect(drawn).toEqual(encoded);
    // No dark module inside the border.
    const coordinates = [...d.matchAll(/M(\d+) (\d+)/g)].flatMap((match) => [Number(match[1]), Number(match[2])]);
    expect(Math.min(...coordinates)).toBe(2);
    expect(Math.max(...coordinates)).toBe(side - 3);
  });

  it("draws nothing for a text no code can hold", () => {
    const { container } = render(<QrCode value={"x".repeat(5000)} />);
    expect(container.innerHTML).toBe("");
  });
});
