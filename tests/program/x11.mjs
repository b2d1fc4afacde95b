// The X display as a window manager sees it, over the core X protocol on the session's socket:
// finding the program's top-level window, reading its map state and sending it the close request a
// window manager sends. Enough of the protocol for these tests, nothing more.
import { readFileSync } from "node:fs";
import { connect } from "node:net";

const pad4 = (n) => (4 - (n % 4)) % 4;

// The MIT-MAGIC-COOKIE-1 entry of the Xauthority file for the display, or none.
function cookieFor(displayNumber) {
    const path = process.env.XAUTHORITY;
    if (!path) return null;
    const data = readFileSync(path);
    let at = 0;
    const field = () => {
        const length = data.readUInt16BE(at + 0);
        const value = data.subarray(at + 2, at + 2 + length);
        at += 2 + length;
        return value;
    };
    while (at + 2 <= data.length) {
        at += 2; // family
        field(); // address
        const number = field().toString();
        const name = field().toString();
        const cookie = field();
        if (name === "MIT-MAGIC-COOKIE-1" && (number === "" || number === displayNumber)) return { name, cookie };
    }
    return null;
}

function string8(text) {
    const bytes = Buffer.from(text, "latin1");
    return Buffer.concat([bytes, Buffer.alloc(pad4(bytes.length))]);
}

class Connection {
    constructor(socket) {
        this.socket = socket;
        this.buffered = Buffer.alloc(0);
        this.sequence = 0;
        this.pending = new Map(); // sequence → {resolve, reject}
        this.setupWaiter = null;
        socket.on("data", (chunk) => {
            this.buffered = Buffer.concat([this.buffered, chunk]);
            this.drain();
        });
        socket.on("error", (error) => this.failAll(error));
        socket.on("close", () => this.failAll(new Error("the X connection closed")));
    }

    failAll(error) {
        for (const { reject } of this.pending.values()) reject(error);
        this.pending.clear();
        if (this.setupWaiter) this.setupWaiter.reject(error);
        this.setupWaiter = null;
    }

    drain() {
        if (this.setupWaiter) {
            if (this.buffered.length < 8) return;
            const total = 8 + this.buffered.readUInt16LE(6) * 4;
            if (this.buffered.length < total) return;
            const setup = this.buffered.subarray(0, total);
            this.buffered = this.buffered.subarray(total);
            const waiter = this.setupWaiter;
            this.setupWaiter = null;
            waiter.resolve(setup);
        }
        while (this.buffered.length >= 32) {
            const code = this.buffered[0];
            const total = code === 1 ? 32 + this.buffered.readUInt32LE(4) * 4 : 32;
            if (this.buffered.length < total) return;
            const packet = this.buffered.subarray(0, total);
            this.buffered = this.buffered.subarray(total);
            if (code > 1) continue; // events
            const sequence = packet.readUInt16LE(2);
            const waiter = this.pending.get(sequence);
            if (!waiter) continue;
            this.pending.delete(sequence);
            if (code === 1) waiter.resolve(packet);
            else waiter.reject(new Error(`X error ${packet[1]} for request ${packet[10]}`));
        }
    }

    async handshake(displayNumber) {
        const auth = cookieFor(displayNumber);
        const name = auth ? string8(auth.name) : Buffer.alloc(0);
        const cookie = auth ? Buffer.concat([auth.cookie, Buffer.alloc(pad4(auth.cookie.length))]) : Buffer.alloc(0);
        const head = Buffer.alloc(12);
        head.write("l", 0, "latin1");
        head.writeUInt16LE(11, 2);
        head.writeUInt16LE(0, 4);
        head.writeUInt16LE(auth ? auth.name.length : 0, 6);
        head.writeUInt16LE(auth ? auth.cookie.length : 0, 8);
        const setup = await new Promise((resolve, reject) => {
            this.setupWaiter = { resolve, reject };
            this.socket.write(Buffer.concat([head, name, cookie]));
        });
        if (setup[0] !== 1) throw new Error(`the X server refused the connection (${setup[0]})`);
        const vendorLength = setup.readUInt16LE(24);
        const formats = setup[29];
        const screens = 40 + vendorLength + pad4(vendorLength) + formats * 8;
        this.root = setup.readUInt32LE(screens);
    }

    // Sends a request; with `reply`, resolves with the reply packet.
    request(opcode, data, parameter = 0, reply = true) {
        const body = Buffer.concat([data, Buffer.alloc(pad4(data.length))]);
        const head = Buffer.alloc(4);
        head[0] = opcode;
        head[1] = parameter;
        head.writeUInt16LE(1 + body.length / 4, 2);
        this.sequence = (this.sequence + 1) & 0xffff;
        const sequence = this.sequence;
        this.socket.write(Buffer.concat([head, body]));
        if (!reply) return Promise.resolve(null);
        return new Promise((resolve, reject) => this.pending.set(sequence, { resolve, reject }));
    }

    close() {
        this.socket.destroy();
    }
}

const u32 = (...values) => {
    const buffer = Buffer.alloc(values.length * 4);
    values.forEach((value, i) => buffer.writeUInt32LE(value >>> 0, i * 4));
    return buffer;
};

export class Display {
    static async open() {
        const match = /^[^:]*:(\d+)/.exec(process.env.DISPLAY ?? "");
        if (!match) throw new Error("DISPLAY is not set to a local display");
        const socket = connect(`/tmp/.X11-unix/X${match[1]}`);
        await new Promise((resolve, reject) => {
            socket.once("connect", resolve);
            socket.once("error", reject);
        });
        const connection = new Connection(socket);
        await connection.handshake(match[1]);
        return new Display(connection);
    }

    constructor(connection) {
        this.x = connection;
        this.atoms = new Map();
    }

    async atom(name) {
        if (!this.atoms.has(name)) {
            const length = Buffer.alloc(4);
            length.writeUInt16LE(Buffer.byteLength(name, "latin1"), 0);
            const reply = await this.x.request(16, Buffer.concat([length, string8(name)]), 0);
            this.atoms.set(name, reply.readUInt32LE(8));
        }
        return this.atoms.get(name);
    }

    async children(window = this.x.root) {
        const reply = await this.x.request(15, u32(window));
        const count = reply.readUInt16LE(16);
        return Array.from({ length: count }, (_, i) => reply.readUInt32LE(32 + i * 4));
    }

    // The window's property as bytes ({type, format, value}), or null when it has none.
    async property(window, name) {
        const reply = await this.x.request(20, u32(window, await this.atom(name), 0, 0, 1 << 16), 0);
        const type = reply.readUInt32LE(8);
        if (type === 0) return null;
        const format = reply[1];
        const items = reply.readUInt32LE(16);
        return { type, format, value: reply.subarray(32, 32 + items * (format / 8)) };
    }

    // The top-level window with that title (WM_NAME), or 0.
    async find(title) {
        for (const window of await this.children()) {
            try {
                const name = await this.property(window, "WM_NAME");
                if (name?.value.toString("latin1") === title) return window;
            } catch {
                // a window that went while it was read
            }
        }
        return 0;
    }

    async viewable(window) {
        const reply = await this.x.request(3, u32(window));
        return reply[26] === 2; // map-state IsViewable
    }

    // What a window manager sends when the user closes the window.
    async requestClose(window) {
        const event = Buffer.alloc(32);
        event[0] = 33; // ClientMessage
        event[1] = 32;
        event.writeUInt32LE(window, 4);
        event.writeUInt32LE(await this.atom("WM_PROTOCOLS"), 8);
        event.writeUInt32LE(await this.atom("WM_DELETE_WINDOW"), 12);
        event.writeUInt32LE(0, 16); // CurrentTime
        await this.x.request(25, Buffer.concat([u32(window, 0), event]), 0, false);
        await this.x.request(43, Buffer.alloc(0)); // GetInputFocus: a round trip that flushes the event
    }

    close() {
        this.x.close();
    }
}
