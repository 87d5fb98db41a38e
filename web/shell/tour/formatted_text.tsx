// A step's body: paragraphs split by blank lines, `**…**` runs in bold. Built as elements, so
// the text never passes through markup.
import { Fragment } from 'react';

export function FormattedText({ text }: { text: string }) {
  return (
    <>
      {text.split(/\n\s*\n/).map((paragraph, i) => (
        <p key={i} className="mt-2 first:mt-0">
          {paragraph
            .split('**')
            .map((run, j) => (j % 2 === 1 ? <strong key={j}>{run}</strong> : <Fragment key={j}>{run}</Fragment>))}
        </p>
      ))}
    </>
  );
}
