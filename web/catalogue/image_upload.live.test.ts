// Uploads through the client's multipart post, against the real server: the type is judged by
// the bytes, the stored name is the server's, and the file comes back with its type and nosniff.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { api, imageUrl } from '../cloud/api';
import { useAuthStore } from '../cloud/auth_store';
import { signIn, testServer } from '../test/helpers';

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d]);
const BIG_JPEG = new Uint8Array(6_000_000);
BIG_JPEG.set([0xff, 0xd8, 0xff, 0xe0]);

function postImage(bytes: BlobPart, name: string, type: string) {
  const form = new FormData();
  form.append('image', new File([bytes], name, { type }));
  return api.postForm<{ url?: string; error?: string }>('/uploads/image', form).then(
    (r) => ({ status: r.status, data: r.data }),
    (e: { response?: { status: number; data: { url?: string; error?: string } } }) => ({
      status: e.response?.status ?? 0,
      data: e.response?.data ?? {},
    }),
  );
}

beforeAll(async () => {
  const owner = await signIn(testServer().apiBaseUrl, 'owner');
  localStorage.clear();
  useAuthStore.getState().setAuth(owner.access_token, owner.refresh_token, owner.user);
});

afterAll(() => localStorage.clear());

describe('POST /uploads/image through api.postForm', () => {
  it('stores a PNG under a name of its own and serves it with its type and nosniff', async () => {
    const sent = await postImage(PNG, 'produk-saya.png', 'image/png');
    expect(sent.status).toBe(201);
    const url = String(sent.data.url);
    expect(url).toMatch(/^\/uploads\/[0-9a-f]{32}\.png$/);
    expect(url).not.toContain('produk-saya');
    // Served without a session: an <img> sends none.
    const served = await fetch(imageUrl(url));
    expect(served.status).toBe(200);
    expect(served.headers.get('content-type')).toBe('image/png');
    expect(served.headers.get('x-content-type-options')).toBe('nosniff');
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(PNG);
  });

  it.each([
    { what: 'a 6 MB JPEG', bytes: BIG_JPEG, name: 'besar.jpg', status: 413 },
    { what: 'a text file named .jpg', bytes: 'bukan gambar', name: 'foto.jpg', status: 400 },
  ])('refuses $what with $status and a reason', async ({ bytes, name, status }) => {
    const sent = await postImage(bytes, name, 'image/jpeg');
    expect(sent.status).toBe(status);
    expect(typeof sent.data.error).toBe('string');
  });
});
