// The device descriptor sent at sign-in.
export interface DeviceDescriptor {
  name: string;
  platform: "web";
  appVersion: "0.1.0";
}

const BROWSERS: [string, string][] = [
  ["Edg/", "Edge"],
  ["Firefox/", "Firefox"],
  ["Chrome/", "Chrome"],
  ["Safari/", "Safari"],
];

const SYSTEMS: [string[], string][] = [
  [["iPhone", "iPad"], "iOS"],
  [["Android"], "Android"],
  [["Mac OS X"], "macOS"],
  [["Windows"], "Windows"],
  [["Linux"], "Linux"],
];

export function deviceDescriptor(userAgent: string = globalThis.navigator?.userAgent ?? ""): DeviceDescriptor {
  const browser = BROWSERS.find(([marker]) => userAgent.includes(marker))?.[1] ?? "Browser";
  const system = SYSTEMS.find(([markers]) => markers.some((m) => userAgent.includes(m)))?.[1] ?? "unknown system";
  return { name: `${browser} on ${system}`, platform: "web", appVersion: "0.1.0" };
}
